#pragma once

// The register registry: a register opens by its form class name, so a
// screen (or the host's Cadastros menu) can open one without knowing it.
// A register registers itself once, in its own source file:
//
//     const bool registrado = RegistraCadastro(u"TF_Forma_Pagamento"_s, u"Forma de Pagamento"_s,
//                                              [](QWidget* dono) { return ui::Form::Create<TF_Forma_Pagamento>(dono); });
//
// and a button that opens it is tied with LigaCadastro: while the register is
// not built the button is disabled and its hint says so. The form applies the
// user's rights itself (the base forms read them when shown).

#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

namespace korva::framework {

using FabricaCadastro = std::function<platform::ui::Form*(QWidget* dono)>;

struct Cadastro {
    QString classe; // "TF_Forma_Pagamento"
    QString titulo; // the menu's caption
    FabricaCadastro cria;
};

// Registers (or replaces) a register; returns true so that it can initialise a constant.
bool RegistraCadastro(const QString& classe, const QString& titulo, FabricaCadastro cria);
const Cadastro* ProcuraCadastro(const QString& classe);
// Every register, by title.
std::vector<Cadastro> Cadastros();

// Opens the register: modal (the result, the form freed afterwards) or
// modeless (mrNone, the form freed when closed). An unknown class is an error
// naming it.
int AbreCadastro(const QString& classe, bool modal = true, QWidget* dono = nullptr);

// The button opens the register (modal); disabled with the hint "... (ainda
// não disponível)" while it is not registered.
void LigaCadastro(platform::ui::SpeedButton* botao, const QString& classe);

// For the host: "classe\ttitulo" lines of what is registered.
QString ListaCadastros();

// A register's list: a grid over its main query and the record dialog that
// edits the rows. "Novo", "Altera" and "Exclui" open the dialog on a new, the
// current (nothing on an empty list) or the deleted row; double click alters;
// a title click orders. The screen gives its query, columns and dialog:
//
//     TF_Forma_Pagamento::TF_Forma_Pagamento(QWidget* owner) : TF_Cadastro(owner, Q_Forma_Pagamento, DS_Forma_Pagamento)
//     {
//         ... the query and its update object ...
//         DBGrid1 = Grade("DBGrid1", {{u"CODIGO"_s, u"Código"_s, 70}, ...});
//         CriaRegistro = [this] { return ui::Form::Create<TF_Forma_Pagamento_Detalhe>(*this); };
//     }
class TF_Cadastro : public TF_EntryGrid2 {
    Q_OBJECT
public:
    TF_Cadastro(QWidget* owner, platform::db::Query& tabela, platform::db::DataSource& fonte);

    // The record dialog, made when the form is.
    std::function<TF_DetailGrid2*()> CriaRegistro;
    TF_DetailGrid2* Registro = nullptr;

    void FormCreate() override;
    void FormDestroy() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;

protected:
    // The list's read-only grid over the source, filling the form.
    platform::ui::DBGrid* Grade(const char* nome, std::initializer_list<platform::ui::GridColumn> colunas);
    bool temLinha() const { return tabela_.Active() && !tabela_.IsEmpty(); }

private:
    platform::db::Query& tabela_;
    platform::db::DataSource& fonte_;
};

} // namespace korva::framework
