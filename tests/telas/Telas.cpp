/*
 * Pairs each window's name with a function that makes it, so building the list creates no form; a
 * form comes into being when a caller runs the entry's cria. The registers come first, read from
 * framework::Cadastros(), and the windows named one by one follow. Once a form is made, the other
 * two functions work on it: one gathers it with the forms below it, the other gives its bare class
 * name. No state is kept between calls.
 */
#include "tests/telas/Telas.h"

#include "framework/Cadastros.h"
#include "framework/Listagem.h"
#include "partners/livestock/Entidade2AssessorPecuario.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/associates/Entidade2Cooperado.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "partners/staff/Entidade2Funcionario.h"
#include "partners/livestock/Entidade2Pecuarista.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/associates/Entidade2Terceiro.h"
#include "partners/carriers/Entidade2Transportadora.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/CompraDiretaReimpressao.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/PesquisaPreco.h"

#include <QMetaObject>

namespace korva::test {

namespace ui = korva::platform::ui;
using namespace Qt::StringLiterals;

namespace {

// The name is passed by hand and nothing ties it to T, so the two must be kept alike when an entry
// is added.
template <class T>
Tela tela(const QString& nome)
{
    return {nome, [] { return static_cast<ui::Form*>(ui::Form::Create<T>(nullptr)); }};
}

} // namespace

std::vector<Tela> TelasDoHost()
{
    std::vector<Tela> telas;
    // The init-capture copies c.cria into the entry, so the lambda holds no reference to the
    // loop's c after the loop ends.
    for (const framework::Cadastro& c : framework::Cadastros())
        telas.push_back({c.classe, [cria = c.cria] { return cria(nullptr); }});
    telas.push_back(tela<purchasing::TF_Compra_Direta>(u"TF_Compra_Direta"_s));
    telas.push_back(tela<purchasing::TF_Compra_Direta_Reimpressao>(u"TF_Compra_Direta_Reimpressao"_s));
    telas.push_back(tela<purchasing::TF_Compra_Direta_Altera>(u"TF_Compra_Direta_Altera"_s));
    telas.push_back(tela<purchasing::TF_Pesquisa_Preco_Novo>(u"TF_Pesquisa_Preco_Novo"_s));
    // The preview every list report and the order report open.
    telas.push_back(tela<framework::TF_Preview>(u"TF_Preview"_s));
    // The role forms the partner form opens.
    telas.push_back(tela<partners::TF_Entidade2_Fornecedor>(u"TF_Entidade2_Fornecedor"_s));
    telas.push_back(tela<partners::TF_Entidade2_Cliente>(u"TF_Entidade2_Cliente"_s));
    telas.push_back(tela<partners::TF_Entidade2_Representante>(u"TF_Entidade2_Representante"_s));
    telas.push_back(tela<partners::TF_Entidade2_Transportadora>(u"TF_Entidade2_Transportadora"_s));
    telas.push_back(tela<partners::TF_Entidade2_Pecuarista>(u"TF_Entidade2_Pecuarista"_s));
    telas.push_back(tela<partners::TF_Entidade2_AssessorPecuario>(u"TF_Entidade2_AssessorPecuario"_s));
    telas.push_back(tela<partners::TF_Entidade2_Funcionario>(u"TF_Entidade2_Funcionario"_s));
    telas.push_back(tela<partners::TF_Entidade2_Terceiro>(u"TF_Entidade2_Terceiro"_s));
    telas.push_back(tela<partners::TF_Entidade2_Cooperado>(u"TF_Entidade2_Cooperado"_s));
    return telas;
}

// The pointers are borrowed: they hold only while the form and its children live.
std::vector<ui::Form*> ComDialogos(ui::Form& tela)
{
    std::vector<ui::Form*> todas{&tela};
    // findChildren searches the whole tree below the form, so a dialog owned by another dialog is
    // found too, but not the form itself.
    for (ui::Form* f : tela.findChildren<ui::Form*>()) todas.push_back(f);
    return todas;
}

QString Classe(const QObject& form)
{
    QString nome = QString::fromLatin1(form.metaObject()->className());
    // "korva::purchasing::TF_Compra_Direta" has its last colon at 18, so the name is cut from 19;
    // with no colon, -1 + 1 keeps it whole.
    return nome.mid(nome.lastIndexOf(u':') + 1);
}

} // namespace korva::test
