#pragma once

// Declared field rows and coded fields.
//
// A screen lists its fields in order and gets named controls bound to its
// data source, laid out as labelled rows (a field with mesmaLinha goes on the
// row of the one before it, one with novaColuna starts a column of rows beside
// the ones before), tab order as declared:
//
//     LinhasCampos campos(Client(), &DS_Forma, {
//         {.rotulo = u"Código"_s, .campo = u"CODIGO"_s, .nome = u"DBEdit1"_s, .largura = 90},
//         {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 58,
//          .caixa = Caixa::Maiusculas},
//         {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit15"_s,
//          .largura = 70, .codigo = {.pesquisa = sqlEmpresas, .tabela = u"KORVA_FIS.Empresa"_s,
//                                    .descricao = u"RAZAO_SOCIAL"_s, .chave = u"Codigo_Empresa"_s,
//                                    .desconhecido = u"Empresa não cadastrada!"_s}},
//     });
//     ClientLayout()->addLayout(campos.layout());   // when Client() had a layout already
//     auto* codigo = campos.get<ui::DBEdit>("DBEdit1");
//
// A coded field is a code edit, a search button (F3 in the edit too) and a
// bold description label. Leaving the edit looks the bound value up; an
// unknown code shows the screen's message and restores the code it had (or
// clears it, as declared); an emptied code clears the description and the
// stored value. Where the row keeps the description in a field of its own
// (campoDescricao), the look-up writes it there and the label shows it.

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Edits.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class QGridLayout;
class QHBoxLayout;

namespace korva::framework {

enum class TipoCampo { Texto, Memo, Data, Valor, Marca, Opcoes, Lista, Codigo, Exibe /* the value as a text, not editable */,
                       ListaDados /* a choice among the rows of a list dataset (fonteLista) */ };
enum class Caixa { Normal, Maiusculas, Minusculas };
enum class SeDesconhecido { Restaura, Limpa };

// What a coded field searches and looks up. The look-up is by the bound value:
// `descricao` of `tabela` where `chave` equals it (or `busca`, when the screen
// has its own).
struct Codificacao {
    QString pesquisa{};                         // the global search's SQL: second column the code, typed words as :wordsearch
    QString tabela{};                           // look-up table
    QString descricao{};                        // its description column
    QString chave{};                            // its key column
    QString desconhecido{};                     // message for an unknown code; empty: the description just stays empty
    SeDesconhecido seDesconhecido = SeDesconhecido::Restaura;
    QString vazio{};                            // the description shown for an empty code
    QString hint{};                             // the search button's hint ("F3 Pesquisa" when empty)
    bool porPalavra = true;                     // the search binds the typed words as :wordsearch
    std::function<QString(const QVariant& codigo)> busca{}; // the screen's own look-up (empty text: unknown)
    // The screen's own search dialog in place of the global search (the chosen code, or a null value).
    std::function<QVariant()> pesquisar{};
    // The screen's own exit check in place of the look-up (it shows the description itself).
    std::function<void(class CampoCodificado&)> aoSair{};
    QString nomeBotao{};    // object names of the button and the description
    QString nomeDescricao{}; // (b_<name> and lbl_desc_<name> when empty)
    // The source's field that keeps the description (a list shows it): the
    // look-up writes it while the row is edited, and the label shows it.
    QString campoDescricao{};
};

struct CampoTela {
    QString rotulo{};
    QString campo{};
    TipoCampo tipo = TipoCampo::Texto;
    QString nome{};                             // object name of the control (of the edit for a coded field)
    int largura = 0;                            // fixed width in pixels; 0 takes the room left on the row
    int tamanho = 0;                            // maximum length of a text
    Caixa caixa = Caixa::Normal;
    QString mascara{};                          // edit mask of a text field (see MaskEdit)
    bool somenteLeitura = false;
    bool mesmaLinha = false;                    // continues the row of the field before
    bool novaColuna = false;                    // starts a column of rows to the right of the ones before, at the top
    QStringList itens{};                        // options (Opcoes, Lista); the caption of a Marca is its rotulo
    QStringList valores{};                      // stored values of the options; a Marca's are {checked, unchecked}
    int colunas = 0;                            // columns of an Opcoes group
    Codificacao codigo{};                       // TipoCampo::Codigo
    QString sufixo{};                           // a text after the control ("%")
    bool direita = false;                       // the value to the right (numbers)
    QString nomeRotulo{};                       // object name of the caption (lbl_<nome> when empty)
    platform::db::DataSource* fonteLista = nullptr; // ListaDados: the rows offered,
    QString chaveLista{};                       // the column stored in the field
    QString exibeLista{};                       // and the column shown
};

class CampoCodificado;

class LinhasCampos {
public:
    LinhasCampos(QWidget* pai, platform::db::DataSource* ds, std::initializer_list<CampoTela> campos);
    ~LinhasCampos();
    LinhasCampos(const LinhasCampos&) = delete;
    LinhasCampos& operator=(const LinhasCampos&) = delete;

    // The rows' layout: already the parent's when it had none.
    QGridLayout* layout() const { return grade_; }
    QWidget* controle(const QString& nome) const;
    template <class T>
    T* get(const char* nome) const
    {
        return qobject_cast<T*>(controle(QString::fromUtf8(nome)));
    }
    platform::ui::Label* rotulo(const QString& nome) const;
    CampoCodificado* codificado(const QString& nome) const;
    // Puts a widget of the screen's own (a button) right after a declared control, on its row.
    void insereApos(const QString& nome, QWidget* w);
    // The controls in declaration (and tab) order.
    const std::vector<QWidget*>& ordem() const { return ordem_; }
    // Each coded field shows the description of what it holds: a dialog whose
    // fields check themselves on leaving calls it as it opens on a row.
    void AtualizaDescricoes() const;

private:
    QWidget* cria(QWidget* pai, platform::db::DataSource* ds, const CampoTela& c);
    QGridLayout* grade_;
    std::map<QString, QWidget*> porNome_;
    std::map<QString, platform::ui::Label*> rotulos_;
    std::map<QString, CampoCodificado*> codificados_;
    std::vector<QWidget*> ordem_;
};

// Code edit, search button and description of one coded field. Owned by the
// edit (it goes with it).
class CampoCodificado : public QObject {
    Q_OBJECT
public:
    CampoCodificado(QWidget* pai, platform::db::DataSource* ds, const QString& campo, const QString& nome, Codificacao c);

    platform::ui::DBEdit* Edit;
    platform::ui::SpeedButton* Botao;
    platform::ui::Label* Descricao;
    // Edit, button and description in a row.
    QHBoxLayout* linha() const { return linha_; }

    // Runs the search; the chosen code is stored and looked up. False when the user gave up.
    bool Pesquisa();
    // Looks the stored code up and shows its description; false (after the
    // screen's message, code restored or cleared) when it is unknown.
    bool Verifica();
    // Shows the description of the stored code, without messages.
    void Atualiza();
    // After the code was found (by typing or search).
    std::function<void(CampoCodificado&)> AoEncontrar;
    // After the code was emptied, or cleared as unknown: the screen clears
    // what it stored beside it.
    std::function<void(CampoCodificado&)> AoLimpar;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    platform::db::Field* campo() const;
    platform::db::Field* campoDescricao() const;
    QString procura(const QVariant& codigo) const;
    // Shows the description and, while the row is edited, keeps it in its field.
    void mostra(const QString& rotulo, const QString& guardada);
    Codificacao c_;
    QVariant anterior_;
    QHBoxLayout* linha_;
    platform::db::CallbackLink link_;
    bool verificando_ = false;
    bool pendente_ = false; // a description to read once the form is shown
};

} // namespace korva::framework
