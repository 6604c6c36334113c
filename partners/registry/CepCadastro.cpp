/*
 * Lists, edits and prints the postal codes kept in the local table. The list form owns the query,
 * its update statements and the data source; the detail form binds its fields to that same query,
 * so an edit shows in the grid without a copy between forms. Saving goes through the base form's
 * buttons, wrapped so that two known database constraints come out as readable messages. The
 * report reads the list's dataset too, which must be open before it is built.
 */
#include "partners/registry/CepCadastro.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Constraint.h"
#include "platform/ui/Edits.h"

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {
const QString kMascaraCep = u"00000\\-000;1;_"_s;

// Runs grava and translates a refusal by constraint name: a repeated code breaks cep_pkey and is
// reported as "Cep já cadastrado!". When ConstraintMessage gives back an empty text, the bare
// throw passes the caught error on unchanged, with its details intact.
template <class F>
void comMensagens(F&& grava)
{
    static const db::ConstraintMessages mensagens{{u"cep_pkey"_s, u"Cep já cadastrado!"_s},
                                                  {u"cep_codigo_cidade_fkey"_s, u"Cidade não cadastrada!"_s}};
    try {
        grava();
    } catch (const platform::Error& e) {
        if (const QString m = db::ConstraintMessage(e, mensagens); !m.isEmpty()) platform::raise(m);
        throw;
    }
}
} // namespace

TF_CepCadastro::TF_CepCadastro(QWidget* owner) : TF_Cadastro(owner, Q_Cep, DS_Cep), DS_Cep(&Q_Cep)
{
    setObjectName(u"F_CepCadastro"_s);
    SetCaption(u"Cep"_s);
    // CIDADE comes from the join and is for display; the insert and update statements below write
    // CODIGO_CIDADE. The LEFT JOIN keeps a code in the list even when no city matches it.
    Q_Cep.SQL().SetText(u"SELECT * FROM (\n"
                        "SELECT P.CEP, P.LOGRADOURO, P.CODIGO_CIDADE, C.DESCRICAO CIDADE\n"
                        "  FROM KORVA_FIN.CEP P LEFT JOIN KORVA_FIN.CIDADE C ON P.CODIGO_CIDADE = C.ID_CIDADE\n"
                        ") X\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY CEP"_s);
    Q_Cep.SetCachedUpdates(true);
    Q_Cep.SetUpdateObject(&Upd_Cep);
    Upd_Cep.InsertSQL().SetText(u"INSERT INTO KORVA_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE) VALUES (:CEP, :LOGRADOURO, :CODIGO_CIDADE)"_s);
    // The code itself can be edited, so the row is found by :OLD_CEP, the value before the edit;
    // with :CEP a renamed code would match no row or another one.
    Upd_Cep.ModifySQL().SetText(u"UPDATE KORVA_FIN.CEP SET CEP = :CEP, LOGRADOURO = :LOGRADOURO, CODIGO_CIDADE = :CODIGO_CIDADE\n"
                                " WHERE CEP = :OLD_CEP"_s);
    Upd_Cep.DeleteSQL().SetText(u"DELETE FROM KORVA_FIN.CEP WHERE CEP = :OLD_CEP"_s);
    DBGrid1 = Grade("DBGrid1", {{u"CEP"_s, u"Cep"_s, 90}, {u"LOGRADOURO"_s, u"Logradouro"_s, 320}, {u"CIDADE"_s, u"Cidade"_s, 200}});
    CriaRegistro = [this] { return ui::Form::Create<TF_CepCadastroDetalhe>(*this); };
    resize(700, 440);
}

void TF_CepCadastro::B_PrintClick(QObject* sender)
{
    TF_Cadastro::B_PrintClick(sender);
    if (!Q_Cep.Active()) return;
    TF_Relatorio_Cep relatorio(Q_Cep);
    // The callback refers to a report on the stack, so it is valid only until this method returns.
    VisualizaPaginas([&relatorio] { return relatorio.Prepara(); });
}

TF_Relatorio_Cep::TF_Relatorio_Cep(db::DataSet& cep)
{
    QRLabel1->Caption = u"Cep"_s;
    Relatorio.Title = u"Cep"_s;
    Relatorio.DataSet = &cep;
    ColumnHeaderBand1 = &Relatorio.addBand(report::BandKind::ColumnHeader, 6);
    ColumnHeaderBand1->Name = u"ColumnHeaderBand1"_s;
    ColumnHeaderBand1->Color = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = &Relatorio.addBand(report::BandKind::Detail, 5);
    DetailBand1->Name = u"DetailBand1"_s;
    const QFont titulo = report::reportFont(8, true), texto = report::reportFont(8);
    // Titles and values share left edge and width (1 and 30, 35 and 120) so that they line up;
    // move a column in both bands.
    ColumnHeaderBand1->addLabel(1, 0.8, 30, 4.5, u"Cep"_s, titulo);
    ColumnHeaderBand1->addLabel(35, 0.8, 120, 4.5, u"Cidade"_s, titulo);
    DetailBand1->addDataText(1, 0.4, 30, 4.2, cep, u"CEP"_s, texto);
    DetailBand1->addDataText(35, 0.4, 120, 4.2, cep, u"CIDADE"_s, texto);
}

void TF_CepCadastro::FormShow()
{
    TF_Cadastro::FormShow();
    // Closing first makes Open run the query again, so rows changed elsewhere appear when the form
    // is shown.
    Q_Cep.Close();
    Q_Cep.Open();
    // The postal-code report prints whether or not the list has a printed list.
    B_Print->setEnabled(true);
    Imprime1->setEnabled(true);
}

TF_CepCadastroDetalhe::TF_CepCadastroDetalhe(TF_CepCadastro& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_CepCadastroDetalhe"_s);
    SetCaption(u"Detalhes Cep"_s);
    // q names the list's own query, so the handlers below may keep it after the constructor ends,
    // as long as the list outlives this form.
    db::Query& q = lista.Q_Cep;
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.DS_Cep, std::initializer_list<CampoTela>{
        {.rotulo = u"Cep"_s, .campo = u"CEP"_s, .nome = u"DBEdit1"_s, .largura = 100, .mascara = kMascaraCep},
        {.rotulo = u"Logradouro"_s, .campo = u"LOGRADOURO"_s, .nome = u"DBEdit2"_s, .tamanho = 150, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Cidade"_s, .campo = u"CODIGO_CIDADE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIN.CIDADE"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_CIDADE"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT ID_CIDADE \"Código\", DESCRICAO \"Descrição\", UF \"UF\""
                                               " FROM KORVA_FIN.CIDADE"_s,
                                               1, 2, Operador::Contendo);
                    }}},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // The city shown in the list follows the id typed (empty for an unknown one).
    auto* cidade = Campos->codificado(u"DBEdit3"_s);
    // CIDADE is filled by hand because the join is evaluated only when the query is opened;
    // without this the grid would keep the previous city's name.
    cidade->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "CIDADE").SetAsString(c.Descricao->Caption()); };
    cidade->AoLimpar = [&q](CampoCodificado&) { Campo(q, "CIDADE").Clear(); };
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(520, 220);
}

} // namespace korva::partners

namespace korva::partners {

void TF_CepCadastroDetalhe::B_NovoClick(QObject* sender)
{
    comMensagens([&] { TF_DetailGrid2::B_NovoClick(sender); });
}

void TF_CepCadastroDetalhe::B_GravaClick(QObject* sender)
{
    comMensagens([&] { TF_DetailGrid2::B_GravaClick(sender); });
}

} // namespace korva::partners
