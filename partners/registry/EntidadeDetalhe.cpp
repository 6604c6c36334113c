/*
 * Runs the partner hub: one form that creates and alters a business partner, gives it roles or
 * takes them away, and activates or inactivates it. PreparaDetalhe loads the partner row and one
 * query per role and opens a transaction; FormShow then adapts the fields and opens the contact
 * lists. GravaEntidade posts and applies the partner row, whose update event copies the identity
 * data into the role rows. Nothing is final until Confirma commits, which happens after a role
 * form, before a new partner and on closing. The role boxes, the role queries and `situacao` are
 * the state the methods share, and FormCreate must have opened the configuration and setup queries
 * before PreparaDetalhe runs.
 */
#include "partners/registry/EntidadeDetalhe.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/LoginConfirmacao.h"
#include "framework/Tela.h"
#include "integration/Cep.h"
#include "integration/Sefaz.h"
#include "partners/registry/CepCadastro.h"
#include "partners/registry/HistoricoEntidade.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FiltroTeclas.h"

#include <QApplication>
#include <QLocale>

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;
using framework::CampoTela;
using framework::Caixa;
using framework::Editando;
using framework::TipoCampo;
using framework::Valor;

// Points to the hub created last. Both FormDestroy and the destructor clear it, and only when it
// still points to the form that is ending, so an older form cannot wipe the pointer of a newer
// one.
TF_Entidade2_Detalhe* F_Entidade2_Detalhe = nullptr;

namespace {

// The partner row's columns as the form writes them (the sender password is never read or written).
const QStringList kColunas = {
    u"ID_ENTIDADE"_s, u"CODIGO_ENTIDADE"_s, u"ID_SETUP_TIPO_CADASTRO"_s, u"NOME"_s, u"FANTASIA"_s, u"ENDERECO"_s,
    u"NUMERO"_s, u"BAIRRO"_s, u"CIDADE"_s, u"CEP"_s, u"UF"_s, u"E_MAIL"_s, u"CAIXA_POSTAL"_s, u"FONE"_s, u"FAX"_s,
    u"TIPO_ENTIDADE"_s, u"CPF_CNPJ"_s, u"RG_INSCRICAO"_s, u"INSCRICAO_MUNICIPAL"_s, u"APROVACAO"_s, u"DATA_VALIDADE"_s,
    u"CODIGO_ANTIGO"_s, u"IERG"_s, u"COMISSAO"_s, u"OBSERVACAO"_s, u"CELULAR"_s, u"CONTATO"_s, u"DATA_NASCIMENTO"_s,
    u"DATA_CADASTRO"_s, u"USUARIO"_s, u"REGIME_ESPECIAL"_s, u"COMPLEMENTO_ENDERECO"_s, u"DOCUMENTO_TEMPORARIO"_s,
    u"ID_PAIS"_s, u"SIMPLES_NACIONAL"_s, u"NUMERO_RG"_s, u"CODIGO_CNAE"_s, u"NAO_CONTRIBUINTE_ICMS"_s,
    u"PARTE_RELACIONADA"_s, u"ATIVA"_s};

// The form's commit, rollback and savepoints all go through this one connection, so its writes
// stand or fall together.
db::Database& base() { return db::Database::Get(u"Data_Base"_s); }

// The identity columns each role row takes on a save of the partner, in the
// order customer, supplier, employee, sales agent, carrier.
struct Propagacao {
    // The statement is skipped when the box of this role is not checked.
    Papel papel;
    // Shown to the user in the warning when the update of this role fails.
    QString nome;
    // May use any subset of the parameters bindIdentidade knows; a parameter it does not know
    // would go unbound.
    QString sql;
};
// A role not listed here keeps its row as it is when the partner is saved. The customer row also
// takes a city code found through the postal code, and 0 when the code is unknown; the employee
// statement touches just the rows of TIPO 'PR'.
const Propagacao kPropagacoes[] = {
    {Papel::Cliente, u"Cliente"_s,
     u"UPDATE KORVA_FIN.CLIENTE SET TIPO_PESSOA = :TipoPessoa, CGC = :CGC, INSCRICAO_ESTADUAL = :IE, RAZAO_SOCIAL = :Nome,"
     " NOME_FANTAZIA = :Fantasia, CEP = :CEP, ENDERECO = :Endereco, NUMERO = :Numero, BAIRRO = :Bairro, CIDADE = :Cidade,"
     " UF = :UF, CAIXA_POSTAL = :CaixaPostal, E_MAIL = :EMail, FONE = :Fone, FAX = :FAX,"
     " CODIGO_CIDADE = COALESCE((SELECT C.ID_CIDADE FROM KORVA_FIN.CEP P JOIN KORVA_FIN.CIDADE C ON P.CODIGO_CIDADE = C.ID_CIDADE"
     " WHERE P.CEP = :CEP_CIDADE), 0)"
     " WHERE ID_ENTIDADE = :ID"_s},
    {Papel::Fornecedor, u"Fornecedor"_s,
     u"UPDATE KORVA_MAT.FORNECEDOR SET TIPO_PESSOA = :TipoPessoa, CGC = :CGC, INSCRICAO_ESTADUAL = :IE, RAZAO_SOCIAL = :Nome,"
     " NOME_FANTASIA = :Fantasia, CEP = :CEP, ENDERECO = :Endereco, NUMERO = :Numero, BAIRRO = :Bairro, CIDADE = :Cidade,"
     " UF = :UF, CAIXA_POSTAL = :CaixaPostal, E_MAIL = :EMail, FONE = :Fone, FAX = :FAX WHERE ID_ENTIDADE = :ID"_s},
    {Papel::Funcionario, u"Funcionário"_s,
     u"UPDATE KORVA_RH.FUNCIONARIO SET NOME = :Nome, DATA_NASCIMENTO = :DataNascimento"
     " WHERE ID_ENTIDADE = :ID AND TIPO = 'PR'"_s},
    {Papel::Representante, u"Agente"_s,
     u"UPDATE KORVA_FIN.REPRESENTANTE SET TIPO_PESSOA = :TipoPessoa, CGC_CPF = :CGC, INSCRICAO_ESTADUAL_RG = :IE,"
     " RAZAO_SOCIAL = :Nome, NOME_FANTASIA = :Fantasia, CEP = :CEP, ENDERECO = :Endereco, NUMERO = :Numero, BAIRRO = :Bairro,"
     " CIDADE = :Cidade, UF = :UF, CAIXA_POSTAL = :CaixaPostal, E_MAIL = :EMail, FONE = :Fone, FAX = :FAX,"
     " FONE_CELULAR = :Celular WHERE ID_ENTIDADE = :ID"_s},
    {Papel::Transportadora, u"Transportadora"_s,
     u"UPDATE KORVA_VEN.TRANSPORTADORA SET RAZAO_SOCIAL = :Nome, ENDERECO = :Endereco, NUMERO = :Numero, BAIRRO = :Bairro,"
     " CIDADE = :Cidade, CEP = :CEP, UF = :UF, CGC = :CGC, INSCRICAO_ESTADUAL = :IE, TELEFONE = :Fone, FAX = :FAX"
     " WHERE ID_ENTIDADE = :ID"_s},
};

// One binder serves all the statements: each value is set just where the statement has that
// parameter. The postal code is bound twice, as CEP for the column and as CEP_CIDADE for the city
// sub-select. A birth date that is invalid or at epoch zero goes in as null, since
// PegaDadosEntidade uses epoch zero for a missing date.
void bindIdentidade(db::Query& q, const TEntidade& e)
{
    // The parameter is looked up first because the statements differ: the employee one, for
    // instance, has no CEP.
    auto set = [&](const QString& nome, const QVariant& v) {
        if (q.ParamsList().FindParam(nome)) q.ParamByName(nome).SetValue(v);
    };
    set(u"ID"_s, e.ID);
    set(u"TipoPessoa"_s, e.TipoPessoa);
    set(u"CGC"_s, e.CGC);
    set(u"IE"_s, e.IE);
    set(u"Nome"_s, e.Nome);
    set(u"Fantasia"_s, e.Fantasia);
    set(u"CEP"_s, e.CEP);
    set(u"CEP_CIDADE"_s, e.CEP);
    set(u"Endereco"_s, e.Endereco);
    set(u"Numero"_s, e.Numero);
    set(u"Bairro"_s, e.Bairro);
    set(u"Cidade"_s, e.Cidade);
    set(u"UF"_s, e.UF);
    set(u"CaixaPostal"_s, e.CaixaPostal);
    set(u"EMail"_s, e.EMail);
    set(u"Fone"_s, e.Fone);
    set(u"FAX"_s, e.FAX);
    set(u"Celular"_s, e.Celular);
    set(u"DataNascimento"_s, e.DataNascimento.isValid() && e.DataNascimento.toMSecsSinceEpoch() != 0 ? QVariant(e.DataNascimento)
                                                                                                     : QVariant());
}

} // namespace

// ---- creation ---------------------------------------------------------------------

TF_Entidade2_Detalhe::TF_Entidade2_Detalhe(QWidget* owner)
    : TF_DetalheProprio(owner, qryEntidade), dsEntidade(&qryEntidade), dsTelefone(&qryTelefone), dsEmail(&qryEmail),
      dsTipoEmail(&qryTipoEmail), dsMesmoEndereco(&qryMesmoEndereco)
{
    setObjectName(u"F_Entidade2_Detalhe"_s);
    SetCaption(u"Entidade Detalhe"_s);
    F_Entidade2_Detalhe = this;
    B_Novo->SetHint(u"Abre uma nona entidade"_s);
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Historico = AddButton(u"B_Historico"_s, u"&Histórico"_s, u"Histórico de alterações"_s, u"historico"_s);
    B_Bloquear = AddButton(u"B_Bloquear"_s, u"&Inativar"_s, u"Ativar/Inativar Entidade"_s, u"bloquear"_s);
    B_Bloquear->OnClick = [this](QObject*) { B_BloquearClick(); };
    B_Historico->OnClick = [this](QObject*) {
        if (F_Historico_Entidade) F_Historico_Entidade->ShowModal();
    };

    QStringList sets;
    QStringList valores;
    // Builds the two column lists of the writes: CEP gives ":CEP" for the INSERT and "CEP = :CEP"
    // for the UPDATE. The UPDATE leaves out the key and ATIVA, so a normal save cannot change the
    // active state; B_BloquearClick writes that with a statement of its own.
    for (const QString& c : kColunas) {
        valores << u":"_s + c;
        if (c != u"ID_ENTIDADE"_s && c != u"ATIVA"_s) sets << c + u" = :"_s + c;
    }
    // The joined and composed columns after the partner's own are for display and appear in none
    // of the write statements. The join to the employee table can repeat the partner when it has
    // several employee rows; the order puts the lowest employee code first.
    qryEntidade.SQL().SetText(
        u"/*PRG#4370*/\nSELECT E."_s + kColunas.join(u", E."_s) +
        u",\n       E.CODIGO_ENTIDADE || ' - ' || E.NOME DESCRICAO_ENTIDADE,\n"
        "       E.USUARIO || ' - ' || TO_CHAR(E.DATA_CADASTRO, 'DD/MM/YYYY') CADASTRO,\n"
        "       P.DESCRICAO DESCRICAO_PAIS, P.CODIGO_PAIS, F.CODIGO_FUNCIONARIO\n"
        "  FROM KORVA_VEN.ENTIDADE E\n"
        "  LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
        "  LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.ID_ENTIDADE = E.ID_ENTIDADE\n"
        " WHERE E.ID_ENTIDADE = :ID_ENTIDADE\n"
        " ORDER BY F.CODIGO_FUNCIONARIO"_s);
    usqlEntidade.InsertSQL().SetText(u"INSERT INTO KORVA_VEN.ENTIDADE ("_s + kColunas.join(u", "_s) + u")\nVALUES ("_s +
                                     valores.join(u", "_s) + u")"_s);
    usqlEntidade.ModifySQL().SetText(u"UPDATE KORVA_VEN.ENTIDADE\n   SET "_s + sets.join(u",\n       "_s) +
                                     u"\n WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s);
    usqlEntidade.DeleteSQL().SetText(u"DELETE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s);
    // Posting only stores the change in memory; GravaEntidade sends it with ApplyUpdates.
    qryEntidade.SetCachedUpdates(true);
    qryEntidade.SetUpdateObject(&usqlEntidade);
    // Replaces the dataset's own handling of each pending row. The role rows are brought up to
    // date after the partner row, and on a change only, because a partner being inserted has no
    // roles yet. Marking the action as applied reports the row as dealt with.
    qryEntidade.OnUpdateRecord = [this](db::DataSet&, db::UpdateKind kind, db::UpdateAction& action) {
        usqlEntidade.Apply(kind);
        if (kind == db::UpdateKind::Modify) propaga();
        action = db::UpdateAction::Applied;
    };
    qryEntidade.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "TIPO_ENTIDADE").SetAsString(u"J"_s);
        Campo(q, "APROVACAO").SetAsString(u"S"_s);
        // The date comes from the server, so a wrong clock on the workstation does not matter, and
        // the time is cut to midnight. CADASTRO is composed by hand in the SELECT's format, since
        // a new row has not been through the SELECT.
        const QDateTime agora = framework::DataHoraServidor();
        Campo(q, "CADASTRO").SetAsString(framework::UsuarioBanco() + u" - "_s + agora.toString(u"dd/MM/yyyy"_s));
        Campo(q, "DATA_CADASTRO").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
        Campo(q, "USUARIO").SetAsString(framework::UsuarioBanco());
        for (const char* c : {"REGIME_ESPECIAL", "DOCUMENTO_TEMPORARIO", "SIMPLES_NACIONAL", "NAO_CONTRIBUINTE_ICMS",
                              "PARTE_RELACIONADA"})
            Campo(q, c).SetAsInteger(0);
        Campo(q, "ATIVA").SetAsInteger(1);
        // Id and code start out equal: a sequence value of 812 gives 812 to both. The user may
        // then change the code, which is open for typing while the partner is new.
        const double id = framework::ProximoSequencial(u"KORVA_VEN.SQ_ENTIDADE"_s);
        Campo(q, "ID_ENTIDADE").SetAsFloat(id);
        Campo(q, "CODIGO_ENTIDADE").SetAsFloat(id);
    };
    qryEntidade.BeforePost = [this](db::DataSet&) { AntesDeGravar(); };
    // Once posted, the code and the legal form are fixed for the rest of the session; B_NovoClick
    // opens them again for the next partner.
    qryEntidade.AfterPost = [this](db::DataSet&) {
        framework::Habilita(Controle("edtCodigo"), false);
        dbrgFormaJuridica->setEnabled(false);
    };
    qryEntidade.AfterOpen = [this](db::DataSet&) { AplicaMascaras(); };
    // While PreparaDetalhe is loading, the state changes before the role queries and boxes are
    // ready. The flag holds this back, and PreparaDetalhe makes the call itself at the end.
    dsEntidade.OnStateChange = [this](db::DataSource&) {
        if (!abrindo_) HabilitaBotoesPapeis();
    };

    Q_ConfigKorva.SQL().SetText(u"SELECT * FROM KORVA.CONFIG_KORVA"_s);
    Q_Parametro_Setup.SQL().SetText(SqlParametroSetup());
    // The query text of each role comes from the shared role table, so the form has no SQL of its
    // own for reading roles.
    for (const InfoPapel& i : Papeis()) QueryPapel(i.papel).SQL().SetText(i.consulta);

    // Finds other customers at exactly the same postal code, street and number, newest first. The
    // partner's own customer row is left out by id.
    qryMesmoEndereco.SQL().SetText(
        u"SELECT C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, C.CGC \"CNPJ\", C.CEP, C.ENDERECO, C.NUMERO, C.BAIRRO, C.DATA_CADASTRO\n"
        "  FROM KORVA_FIN.CLIENTE C\n"
        " WHERE C.CEP = :CEP AND C.ENDERECO = :ENDERECO AND C.NUMERO = :NUMERO AND C.ID_ENTIDADE <> :ID_ENTIDADE\n"
        " ORDER BY C.DATA_CADASTRO DESC"_s);
    monta();
}

TF_Entidade2_Detalhe::~TF_Entidade2_Detalhe()
{
    if (F_Entidade2_Detalhe == this) F_Entidade2_Detalhe = nullptr;
}

// The order matters: Config answers null until the configuration query is open, and the setup
// query needs its role codes bound before it opens. PreparaDetalhe later reads from the setup row
// the type id of each role.
void TF_Entidade2_Detalhe::FormCreate()
{
    TF_DetalheProprio::FormCreate();
    Q_ConfigKorva.Open();
    BindCodigosPapeis(Q_Parametro_Setup);
    Q_Parametro_Setup.Open();
    // These two forms have no owner, so FormDestroy must free them; the history form is freed
    // there too, although this form owns it.
    F_SEFAZ = ui::Form::Create<integration::TF_SEFAZ>(nullptr);
    F_CEP = ui::Form::Create<integration::TF_CEP>(nullptr);
    F_Historico_Entidade = ui::Form::Create<TF_Historico_Entidade>(this);
}

void TF_Entidade2_Detalhe::FormDestroy()
{
    if (F_Entidade2_Detalhe == this) F_Entidade2_Detalhe = nullptr;
    // Each global is set to null before its form is freed, so code that runs during the release
    // finds no half-destroyed form. A form that was not created is skipped.
    for (ui::Form** f : {reinterpret_cast<ui::Form**>(&F_SEFAZ), reinterpret_cast<ui::Form**>(&F_CEP),
                         reinterpret_cast<ui::Form**>(&F_Historico_Entidade)}) {
        if (ui::Form* form = *f) {
            *f = nullptr;
            form->Free();
        }
    }
    for (db::Query& q : Q_Papeis) q.Close();
    qryEntidade.Close();
    TF_DetalheProprio::FormDestroy();
}

// Answers null when the configuration is closed, has no row or lacks the column. A null converts
// to the number 0, so callers that compare with 1 treat a missing setting as switched off.
QVariant TF_Entidade2_Detalhe::Config(const char* coluna) const
{
    if (!Q_ConfigKorva.Active() || Q_ConfigKorva.IsEmpty()) return {};
    db::Field* f = Q_ConfigKorva.FindField(QString::fromLatin1(coluna));
    return f ? f->Value() : QVariant();
}

// A company with no country configured counts as Brazilian, which keeps the demand for a state
// registration in force.
bool TF_Entidade2_Detalhe::NoBrasil() const
{
    const QVariant v = Config("CODIGO_PAIS_EMPRESA");
    return v.isNull() || v.toLongLong() == 55;
}

// Finds a control by its object name, the `nome` given in the field lists, and returns null if
// there is none. Several callers use the result without a test, so renaming a field means changing
// those calls as well.
QWidget* TF_Entidade2_Detalhe::Controle(const char* nome) const
{
    return findChild<QWidget*>(QString::fromLatin1(nome));
}

// The key is set to 0 to mark it as used, even when the search button is disabled; in that case F3
// in the postal code does nothing. Elsewhere the key goes on to the base form.
void TF_Entidade2_Detalhe::FormKeyPress(int& key)
{
    // F3 in the postal code or the country searches.
    if (key == Qt::Key_F3 && ActiveControl() == edtCep) {
        key = 0;
        if (B_PesquisaCep->isEnabled()) B_PesquisaCep->Click();
        return;
    }
    TF_DetalheProprio::FormKeyPress(key);
}

// A missing, disabled or hidden control is passed over in silence. Visibility is asked relative to
// the form, so the answer also holds while the form itself is not on the screen yet.
void TF_Entidade2_Detalhe::foca(QWidget* w)
{
    if (w && w->isEnabled() && w->isVisibleTo(this)) PageControl1->FocusControl(w);
}

// ---- layout ---------------------------------------------------------------------------

void TF_Entidade2_Detalhe::monta()
{
    // Starts hidden; atualizaBloqueio shows it when the partner is inactive.
    PnlEntidadeBloqueada = new QFrame(Client());
    PnlEntidadeBloqueada->setObjectName(u"PnlEntidadeBloqueada"_s);
    auto* banner = new QHBoxLayout(PnlEntidadeBloqueada);
    auto* aviso = new ui::Label(u"ENTIDADE INATIVADA"_s, PnlEntidadeBloqueada);
    aviso->setStyleSheet(u"color: #b00000; font-weight: bold; font-size: 14pt"_s);
    banner->addWidget(aviso, 0, Qt::AlignCenter);
    PnlEntidadeBloqueada->setVisible(false);
    ClientLayout()->addWidget(PnlEntidadeBloqueada);

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    TS_Dados = PageControl1->AddSheet(u"TS_Dados"_s, u"Dados"_s);
    TS_Email = PageControl1->AddSheet(u"TS_Email"_s, u"E&mail"_s);
    TS_Telefones = PageControl1->AddSheet(u"TS_Telefones"_s, u"&Telefones"_s);

    auto* dados = new QVBoxLayout(TS_Dados);
    auto* topo = new QWidget(TS_Dados);
    dados->addWidget(topo);
    const QString cnpj = u"00\\.000\\.000\\/0000\\-00;1;_"_s;
    const QString sqlPais = u"SELECT CODIGO_PAIS \"Código\", DESCRICAO \"País\" FROM KORVA_FIS.PAIS ORDER BY DESCRICAO"_s;
    // Each entry ties a column of the partner row to a control. The `nome` becomes the key for
    // get, insereApos, rotulo and Controle, so it must stay unique and in step with those calls.
    // For the legal form, the value E marks a foreign partner, which GravaEntidade exempts from
    // the postal code check.
    Campos = std::make_unique<framework::LinhasCampos>(topo, &dsEntidade, std::initializer_list<CampoTela>{
        {.rotulo = u"Tipo Entidade"_s, .campo = u"TIPO_ENTIDADE"_s, .tipo = TipoCampo::Opcoes, .nome = u"dbrgFormaJuridica"_s,
         .itens = {u"Pessoa Jurídica"_s, u"Pessoa Física"_s, u"Exterior"_s}, .valores = {u"J"_s, u"F"_s, u"E"_s}, .colunas = 3},
        {.rotulo = u"Doc. Temporário"_s, .campo = u"DOCUMENTO_TEMPORARIO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbDocTemporario"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Entidade"_s, .campo = u"CODIGO_ENTIDADE"_s, .nome = u"edtCodigo"_s, .largura = 90},
        {.rotulo = u"CPF/CNPJ"_s, .campo = u"CPF_CNPJ"_s, .nome = u"edtCpfCnpj"_s, .largura = 170, .mascara = cnpj,
         .mesmaLinha = true},
        {.rotulo = u"Razão Social"_s, .campo = u"NOME"_s, .nome = u"edtNome"_s, .tamanho = 150, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Nome de Fantasia"_s, .campo = u"FANTASIA"_s, .nome = u"edtFantasia"_s, .tamanho = 100,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"CEP"_s, .campo = u"CEP"_s, .nome = u"edtCep"_s, .largura = 100, .mascara = u"00000\\-000;1;_"_s},
        {.rotulo = u"Endereço/Número"_s, .campo = u"ENDERECO"_s, .nome = u"edtEndereco"_s, .tamanho = 150,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Nº"_s, .campo = u"NUMERO"_s, .nome = u"edtNumero"_s, .largura = 80, .tamanho = 20,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Complemento"_s, .campo = u"COMPLEMENTO_ENDERECO"_s, .nome = u"edtComplemento"_s, .tamanho = 100,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Bairro"_s, .campo = u"BAIRRO"_s, .nome = u"edtBairro"_s, .tamanho = 100, .caixa = Caixa::Maiusculas},
        // The city as the postal-code look-up stores it (the city table's spelling), not in capitals.
        {.rotulo = u"Cidade"_s, .campo = u"CIDADE"_s, .nome = u"edtCidade"_s, .tamanho = 60},
        {.rotulo = u"UF"_s, .campo = u"UF"_s, .nome = u"edtUF"_s, .largura = 40, .mascara = u">ll;1;_"_s, .mesmaLinha = true},
        {.rotulo = u"País"_s, .campo = u"CODIGO_PAIS"_s, .tipo = TipoCampo::Codigo, .nome = u"edtPais"_s, .largura = 70,
         .codigo = {.pesquisa = sqlPais, .tabela = u"KORVA_FIS.PAIS"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"CODIGO_PAIS"_s, .porPalavra = false}},
        {.rotulo = u"E-Mail"_s, .campo = u"E_MAIL"_s, .nome = u"edtEmail"_s, .tamanho = 200, .caixa = Caixa::Minusculas},
        // beside the e-mail: the page fits a 768-line screen under a task bar
        {.rotulo = u"Caixa Postal"_s, .campo = u"CAIXA_POSTAL"_s, .nome = u"edtCaixaPostal"_s, .largura = 100, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Telefone"_s, .campo = u"FONE"_s, .nome = u"edtFone"_s, .largura = 130, .tamanho = 20},
        {.rotulo = u"FAX"_s, .campo = u"FAX"_s, .nome = u"edtFax"_s, .largura = 130, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"Celular"_s, .campo = u"CELULAR"_s, .nome = u"edtCelular"_s, .largura = 130, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Inscrição Estadual"_s, .campo = u"RG_INSCRICAO"_s, .nome = u"edtIE"_s, .largura = 170, .tamanho = 20,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Inscr. Municipal"_s, .campo = u"INSCRICAO_MUNICIPAL"_s, .nome = u"edtInscricaoMunicipal"_s,
         .largura = 150, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"RG"_s, .campo = u"NUMERO_RG"_s, .nome = u"edtRG"_s, .largura = 150, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"Contato"_s, .campo = u"CONTATO"_s, .nome = u"edtContato"_s, .tamanho = 150},
        {.rotulo = u"Código Integração"_s, .campo = u"CODIGO_ANTIGO"_s, .nome = u"edtCodigoAntigo"_s, .largura = 120,
         .tamanho = 30, .mesmaLinha = true},
        {.rotulo = u"Cadastro"_s, .campo = u"CADASTRO"_s, .tipo = TipoCampo::Exibe, .nome = u"edtCadastro"_s,
         .mesmaLinha = true},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .nome = u"edtObservacao"_s, .tamanho = 2000,
         .caixa = Caixa::Maiusculas},
    });
    // These three are kept as typed members because many handlers use them; the other fields are
    // looked up by name when needed.
    dbrgFormaJuridica = Campos->get<ui::DBRadioGroup>("dbrgFormaJuridica");
    edtCpfCnpj = Campos->get<ui::DBMaskEdit>("edtCpfCnpj");
    edtCep = Campos->get<ui::DBMaskEdit>("edtCep");
    B_PesquisaDocumento = framework::BotaoPesquisa(topo, u"B_PesquisaDocumento"_s, u"Pesquisa CPF/CNPJ existente"_s);
    Campos->insereApos(u"edtCpfCnpj"_s, B_PesquisaDocumento);
    B_PesquisaCep = framework::BotaoPesquisa(topo, u"B_PesquisaCep"_s);
    Campos->insereApos(u"edtCep"_s, B_PesquisaCep);
    B_CadastrarCep = framework::Botao(topo, "B_CadastrarCep", u"Cadastrar Cep"_s);
    // The dialog has no owner, so the guard frees it when the handler ends, also if ShowModal
    // throws.
    B_CadastrarCep->OnClick = [](QObject*) {
        auto* f = ui::Form::Create<TF_CepCadastro>(nullptr);
        ui::FreeAtExit libera(f);
        f->ShowModal();
    };
    Campos->insereApos(u"edtCep"_s, B_CadastrarCep);
    for (const char* n : {"edtIE", "edtInscricaoMunicipal", "edtRG"}) {
        // Punctuation typed into a registration is dropped.
        ui::DescartaTeclas(Campos->controle(QString::fromLatin1(n)), u",-."_s + QLocale().decimalPoint());
    }

    // The roles.
    GB_Tipos = new ui::GroupBox(u"Tipos da Entidade"_s, TS_Dados);
    GB_Tipos->setObjectName(u"GB_Tipos"_s);
    auto* tipos = new QGridLayout(GB_Tipos);
    // Counts the roles placed, filling the grid column by column. The fifth role, n = 4, goes to
    // row 4 % 3 = 1, with its box in column 4 / 3 * 2 = 2 and its button in column 3. Nine roles
    // use columns 0 to 5, which leaves column 6 for the two buttons.
    int n = 0;
    for (const InfoPapel& i : Papeis()) {
        auto* rb = new ui::RadioButton(i.nome, GB_Tipos);
        rb->setObjectName(i.radio);
        auto* cb = new ui::CheckBox(QString(), GB_Tipos);
        cb->setObjectName(i.marca);
        // The box is an indicator, not an input: it ignores the mouse and takes no focus. Its
        // state is set in PreparaDetalhe from whether the role has a row, and TemPapel reads it
        // back.
        cb->setAttribute(Qt::WA_TransparentForMouseEvents);
        cb->setFocusPolicy(Qt::NoFocus);
        // Stored by the value of the role, not by its place in the list, so reordering the list
        // moves the controls on screen without mixing up the roles.
        rbPapel[size_t(i.papel)] = rb;
        cbPapel[size_t(i.papel)] = cb;
        // Three rows of three: the page fits a 768-pixel screen.
        tipos->addWidget(cb, n % 3, (n / 3) * 2);
        tipos->addWidget(rb, n % 3, (n / 3) * 2 + 1);
        // The signal also fires when a button is switched off, and that is ignored here. Code that
        // clears a choice must therefore refresh the two buttons itself.
        QObject::connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadioPapelClick();
        });
        ++n;
    }
    bbEditTipoEntidade = framework::Botao(GB_Tipos, "bbEditTipoEntidade", u"&Detalhe"_s, u"altera"_s);
    bbDelTipoEntidade = framework::Botao(GB_Tipos, "bbDelTipoEntidade", u"&Excluir"_s, u"exclui"_s);
    bbEditTipoEntidade->OnClick = [this](QObject*) { bbEditTipoEntidadeClick(); };
    bbDelTipoEntidade->OnClick = [this](QObject*) { bbDelTipoEntidadeClick(); };
    tipos->addWidget(bbEditTipoEntidade, 0, 6);
    tipos->addWidget(bbDelTipoEntidade, 1, 6);

    auto* adicionais = new ui::GroupBox(u"Dados Adicionais"_s, TS_Dados);
    adicionais->setObjectName(u"GB_Adicionais"_s);
    // A second list on the same data source. Names are looked up in the list that created them,
    // which is why the SEFAZ button is inserted through this one.
    Adicionais = std::make_unique<framework::LinhasCampos>(adicionais, &dsEntidade, std::initializer_list<CampoTela>{
        {.rotulo = u"Optante Simples Nacional"_s, .campo = u"SIMPLES_NACIONAL"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbSimplesNacional"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Data Nascimento"_s, .campo = u"DATA_NASCIMENTO"_s, .tipo = TipoCampo::Data, .nome = u"edtDataNascimento"_s,
         .largura = 110},
        // two marks a row: as tall as the roles beside it
        {.rotulo = u"Não contribuinte de ICMS"_s, .campo = u"NAO_CONTRIBUINTE_ICMS"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbNaoContribuinte"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Parte Relacionada"_s, .campo = u"PARTE_RELACIONADA"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbParteRelacionada"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Regime Especial"_s, .campo = u"REGIME_ESPECIAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbRegimeEspecial"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
    });
    B_Sefaz = framework::Botao(adicionais, "B_Sefaz", u"Obter dados na SEFAZ e atualizar"_s, {}, 96);
    B_Sefaz->setMinimumWidth(B_Sefaz->sizeHint().width());
    Adicionais->insereApos(u"cbSimplesNacional"_s, B_Sefaz);
    B_Sefaz->OnClick = [this](QObject*) { B_SefazClick(); };
    // Shown by B_SefazClick for as long as the consultation lasts.
    PnlSefaz = new QLabel(u"Realizando consulta na SEFAZ, por favor aguarde!"_s, TS_Dados);
    PnlSefaz->setObjectName(u"PnlSefaz"_s);
    PnlSefaz->setVisible(false);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(GB_Tipos, 3);
    baixo->addWidget(adicionais, 2);
    dados->addLayout(baixo);
    dados->addWidget(PnlSefaz);
    dados->addStretch(1);

    // The exits and searches of the fields.
    dbrgFormaJuridica->OnClick = [this](QObject*) { FormaJuridicaClick(); };
    // The exit handlers run when the focus leaves a field. The save paths therefore drop the
    // active control first, so that the field being edited is finished before the row is posted.
    edtCpfCnpj->OnExit = [this](QObject*) { SaiDocumento(); };
    edtCep->OnExit = [this](QObject*) { SaiCep(); };
    Campos->get<ui::DBEdit>("edtNome")->OnExit = [this](QObject*) { SaiNome(); };
    for (const char* nome : {"edtIE", "edtInscricaoMunicipal"})
        Campos->get<ui::DBEdit>(nome)->OnExit = [this](QObject*) { SaiInscricao(); };
    B_PesquisaCep->OnClick = [this](QObject*) { PesquisaCep(); };
    B_PesquisaDocumento->OnClick = [this](QObject*) { PesquisaDocumento(); };
    // The country name is a joined column: it is set on the row just to be displayed and is not
    // part of what the form writes.
    Campos->codificado(u"edtPais"_s)->AoEncontrar = [this](framework::CampoCodificado& c) {
        Campo(qryEntidade, "DESCRICAO_PAIS").SetAsString(c.Descricao->Caption());
    };
    Campos->codificado(u"edtPais"_s)->AoLimpar = [this](framework::CampoCodificado&) {
        Campo(qryEntidade, "DESCRICAO_PAIS").Clear();
    };
    // The three fields share one check and differ by a letter. An empty field is accepted. The
    // control and the letter are captured by value because the loop variables are gone when the
    // handler runs.
    for (const auto& [nome, tipo] : {std::pair{"edtFone", u"T"_s}, {"edtFax", u"F"_s}, {"edtCelular", u"C"_s}}) {
        auto* e = Campos->get<ui::DBEdit>(nome);
        const QString t = tipo;
        e->OnExit = [this, e, t](QObject*) {
            if (!e->Text().trimmed().isEmpty()) ValidaDigitosTelefone(*this, 0, e->Text(), t);
        };
    }
    Campos->layout()->setVerticalSpacing(3);
    // Called here because both pages need the sheets created above and add their own layouts to
    // them.
    montaTelefones();
    montaEmails();
    resize(1120, 700);
}

// ---- interfaces ---------------------------------------------------------------------------

bool TF_Entidade2_Detalhe::Ativa() const
{
    // Everything except an explicit 0 counts as active: no open query, no row and a null column
    // included. A partner being created is thus not shown as inactive.
    return !qryEntidade.Active() || qryEntidade.IsEmpty() || Campo(qryEntidade, "ATIVA").IsNull() ||
           Campo(qryEntidade, "ATIVA").AsInteger() != 0;
}

// Reads the box and not the query, so the answer stays usable after FormCloseQuery has closed the
// role queries. It is as fresh as the last PreparaDetalhe.
bool TF_Entidade2_Detalhe::TemPapel(Papel p) const { return cbPapel[size_t(p)]->isChecked(); }

// Returns null when no role is chosen, the normal state after another partner is loaded, so
// callers have to test for it.
const InfoPapel* TF_Entidade2_Detalhe::PapelEscolhido() const
{
    for (const InfoPapel& i : Papeis())
        if (rbPapel[size_t(i.papel)]->isChecked()) return &i;
    return nullptr;
}

// Makes the list for an SQL IN. A partner with the roles 1 and 6 gives "1,6"; without roles it
// gives "0", because an empty IN () is not valid SQL. Each number in the loop must be known to
// InfoPorCodigo, whose result is used untested.
QString TF_Entidade2_Detalhe::ListaCodigosPapeis() const
{
    QStringList codigos;
    for (int c : {1, 2, 3, 4, 5, 7, 6, 9, 10})
        if (TemPapel(InfoPorCodigo(c)->papel)) codigos << QString::number(c);
    return codigos.isEmpty() ? u"0"_s : codigos.join(u',');
}

// Does nothing when a transaction is already running or no partner is open, so it may be called
// before any direct write without nesting transactions.
void TF_Entidade2_Detalhe::iniciaTransacao()
{
    if (qryEntidade.Active() && !base().InTransaction()) base().StartTransaction();
}

// Loads a partner, or starts a new one when Insere is true, and rebuilds all that depends on it:
// role queries, boxes, rights and buttons. It also serves as the refresh after a role was opened
// or deleted; for the same partner the chosen role is then kept.
void TF_Entidade2_Detalhe::PreparaDetalhe(qint64 IDEnt, bool Insere)
{
    abrindo_ = true;
    // Lowers the flag even if one of the queries throws; otherwise the role buttons would stop
    // following the state of the partner row.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{abrindo_};
    for (db::Query& q : Q_Papeis) q.Close();
    // Another partner (a new one included) starts with no role chosen: "&Detalhe" waits for a choice.
    const bool outro = Insere || !qryEntidade.Active() || qryEntidade.IsEmpty() ||
                       Campo(qryEntidade, "ID_ENTIDADE").AsInteger() != IDEnt;
    if (outro) {
        for (ui::RadioButton* rb : rbPapel) {
            if (!rb || !rb->isChecked()) continue;
            // Qt does not let the checked button of an exclusive group be unchecked, so the
            // exclusivity is lifted for the moment of clearing.
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
        }
    }
    qryEntidade.Close();
    qryEntidade.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(IDEnt);
    qryEntidade.Open();
    // For a new partner this stays 0, the id asked for, and the role queries are opened with it.
    // The real id is drawn when Insert runs, further down.
    const qint64 id = IDEnt;
    for (const InfoPapel& i : Papeis()) {
        db::Query& q = QueryPapel(i.papel);
        q.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(id);
        // Just some role queries filter by the type of partner too; those take the type id from
        // the role's own column in the setup row.
        if (db::Param* t = q.ParamsList().FindParam(u"ID_TIPO_ENTIDADE"_s))
            t->SetAsInteger(Q_Parametro_Setup.FieldByName(i.coluna).AsInteger());
        q.Open();
    }
    // Comes after the role queries are open, so a new partner begins with all of them empty and
    // its boxes cleared.
    if (Insere) qryEntidade.Insert();
    Permissoes = CarregaPermissoesPapeis(Q_Parametro_Setup);
    // Having a role means having a row in that role's query; there is no separate flag to keep in
    // step.
    for (const InfoPapel& i : Papeis()) cbPapel[size_t(i.papel)]->setChecked(!QueryPapel(i.papel).IsEmpty());
    // Lowered before the refresh, from which point state changes update the buttons by themselves
    // again.
    abrindo_ = false;
    HabilitaBotoesPapeis();
    // The transaction starts once the partner is loaded, so what the role forms and the direct
    // updates write afterwards belongs to it until Confirma.
    iniciaTransacao();
}

// Copies the partner row as it stands in memory, including values not yet written to the database,
// and raises when the row is not open.
void TF_Entidade2_Detalhe::PegaDadosEntidade(TEntidade& e)
{
    if (!qryEntidade.Active()) throw platform::Error(u"Cannot perform this operation on a closed dataset"_s);
    auto texto = [this](const char* c) { return Campo(qryEntidade, c).AsString(); };
    e.ID = qint32(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
    e.CodigoEntidade = qint32(Campo(qryEntidade, "CODIGO_ENTIDADE").AsInteger());
    e.TipoPessoa = texto("TIPO_ENTIDADE").left(1);
    e.CGC = texto("CPF_CNPJ");
    e.IE = texto("RG_INSCRICAO");
    e.Nome = texto("NOME");
    // A missing birth date travels as epoch zero; bindIdentidade turns it back into null.
    e.DataNascimento = Campo(qryEntidade, "DATA_NASCIMENTO").IsNull() ? QDateTime::fromMSecsSinceEpoch(0)
                                                                         : Campo(qryEntidade, "DATA_NASCIMENTO").AsDateTime();
    e.Fantasia = texto("FANTASIA");
    e.CEP = texto("CEP");
    e.Endereco = texto("ENDERECO");
    e.Numero = texto("NUMERO");
    e.Bairro = texto("BAIRRO");
    e.Cidade = texto("CIDADE");
    e.UF = texto("UF");
    e.CaixaPostal = texto("CAIXA_POSTAL");
    e.EMail = texto("E_MAIL");
    e.Fone = texto("FONE");
    e.FAX = texto("FAX");
    e.Obs = texto("OBSERVACAO");
    e.Celular = texto("CELULAR");
}

// No employee row for the user counts as no permission, the same as a 0. The warning is shown
// here, so a caller just has to stop. Both names are trimmed because either may carry padding.
bool TF_Entidade2_Detalhe::Verifica_Permissao_Manutencao_Agente()
{
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"SELECT PERMITE_INCLUIR_AGENTE FROM KORVA_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(:USUARIO)"_s);
    q.ParamByName(u"USUARIO"_s).SetAsString(framework::UsuarioBanco());
    q.Open();
    const bool pode = !q.IsEmpty() && q.Fields(0).AsInteger() != 0;
    q.Close();
    if (!pode)
        ui::Dialogs::MessageBox(u"Usuário sem Permissão para efetuar manutenção dos Agentes de Vendas! Verificar com o "
                                "Administrador do Sistema as permissões no cadastro de Funcionário!"_s,
                                u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING);
    return pode;
}

// ---- roles -------------------------------------------------------------------------------------

void TF_Entidade2_Detalhe::HabilitaBotoesPapeis()
{
    // On an active partner a role button follows the user's right. On an inactive one the role
    // must also be held already: existing roles can be looked at, but no new one can be started.
    const bool ativa = Ativa();
    for (const InfoPapel& i : Papeis()) {
        const bool direito = (Permissoes & i.bit) != 0;
        rbPapel[size_t(i.papel)]->setEnabled(ativa ? direito : direito && TemPapel(i.papel));
    }
    // Enabling the choices does not touch "&Detalhe" and "&Excluir", so they are worked out again.
    RadioPapelClick();
}

void TF_Entidade2_Detalhe::RadioPapelClick()
{
    const InfoPapel* i = PapelEscolhido();
    bbEditTipoEntidade->SetCaption(u"&Detalhe"_s);
    // A role with no form registered yet cannot be opened.
    bbEditTipoEntidade->setEnabled(i && AbridorPapel(i->codigo));
    // A role can be deleted when it is held and the partner is active; the two tests below then
    // rule out special cases.
    bool excluir = i && TemPapel(i->papel) && Ativa();
    if (excluir && i->papel == Papel::Cliente) {
        db::Query& c = QueryPapel(Papel::Cliente);
        // A customer row with an ORIGEM other than "C" cannot be deleted here. If the query has no
        // such column the test does not apply.
        if (db::Field* o = c.FindField(u"ORIGEM"_s); o && o->AsString() != u"C"_s) excluir = false;
    }
    if (excluir && i->papel == Papel::Funcionario) {
        db::Query& f = QueryPapel(Papel::Funcionario);
        // Moves to the first employee row, the one with the lowest position in the query's order;
        // a dismissal date there rules out the deletion.
        f.First();
        if (!f.IsEmpty() && !Campo(f, "DATA_DEMISSAO").IsNull()) excluir = false;
    }
    bbDelTipoEntidade->setEnabled(excluir);
}

// True also when there was nothing to commit. If the commit fails, everything since the
// transaction began is rolled back and the user is told; callers then stop or keep the form open.
bool TF_Entidade2_Detalhe::Confirma()
{
    if (!base().InTransaction()) return true;
    try {
        base().Commit();
    } catch (...) {
        // A failure of the rollback is swallowed so that the message about the lost changes still
        // appears.
        try {
            base().Rollback();
        } catch (...) {
        }
        ui::Dialogs::MessageBox(u"Problemas ao confirmar as alterações no Banco.\rAs alterações foram descartadas."_s,
                                u".:: Advertência ::."_s, ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    return true;
}

// Saves the partner, checks what the chosen role demands, opens the role's form and reloads. Every
// way out after the save attempt goes through passo6.
void TF_Entidade2_Detalhe::bbEditTipoEntidadeClick()
{
    const InfoPapel* i = PapelEscolhido();
    // Commits when the partner has at least one role, and leaves the transaction open when it has
    // none. A failed commit aborts, since the user has already had the message.
    auto passo6 = [this] {
        bool algum = false;
        for (const InfoPapel& p : Papeis()) algum = algum || TemPapel(p.papel);
        if (algum && !Confirma()) throw platform::Abort();
    };
    if (!i) return;
    SetActiveControl(nullptr);
    if (!GravaEntidade()) return passo6();
    // The state registration is demanded when the role being opened is customer, supplier or
    // carrier, and also when the partner already holds one of these and another role is opened.
    const bool pedeIE = i->papel == Papel::Cliente || i->papel == Papel::Fornecedor || i->papel == Papel::Transportadora ||
                        TemPapel(Papel::Cliente) || TemPapel(Papel::Fornecedor) || TemPapel(Papel::Transportadora);
    if (pedeIE && Campo(qryEntidade, "RG_INSCRICAO").AsString().isEmpty() && NoBrasil()) {
        // The message takes the field's own label, without the accelerator mark, so the two cannot
        // differ.
        ui::Dialogs::MessageBox(Campos->rotulo(u"edtIE"_s)->Caption().remove(u'&') + u" não informado!"_s, u"Atenção"_s,
                                ui::MB_OK | ui::MB_ICONWARNING);
        foca(Controle("edtIE"));
        return passo6();
    }
    const QString codigo = Campo(qryEntidade, "CODIGO_ENTIDADE").AsString();
    // Employee and Terceiro exclude each other. The other role does not stand in the way if it is
    // not held, has no row, or has "D" in SITUACAO on its first row.
    auto ocupado = [&](Papel outro, const QString& nome) {
        db::Query& q = QueryPapel(outro);
        q.First();
        if (!TemPapel(outro) || q.IsEmpty() || Campo(q, "SITUACAO").AsString() == u"D"_s) return false;
        ui::Dialogs::MessageDlg(u"A Entidade "_s + codigo + u" já está cadastrada como \""_s + nome + u"\"!"_s,
                                ui::MsgDlgType::Information, ui::mbOK);
        return true;
    };
    if (i->papel == Papel::Funcionario && ocupado(Papel::Terceiro, u"Terceiro"_s)) return passo6();
    if (i->papel == Papel::Terceiro && ocupado(Papel::Funcionario, u"Funcionário"_s)) return passo6();
    if (i->papel == Papel::Cliente) {
        // Set beforehand so that the role goes ahead when the address check is switched off or
        // finds nothing; the dialog's cancel button turns it to false.
        cadastraEnderecoCliente = true;
        // Checked just while the partner is becoming a customer; one that already is a customer is
        // not asked again.
        if (framework::ParametroSistema(u"VALIDAR_ENDERECO_CLIENTE"_s).toLongLong() == 1 && !TemPapel(Papel::Cliente)) {
            qryMesmoEndereco.Close();
            qryMesmoEndereco.ParamByName(u"CEP"_s).SetAsString(Campo(qryEntidade, "CEP").AsString());
            qryMesmoEndereco.ParamByName(u"ENDERECO"_s).SetAsString(Campo(qryEntidade, "ENDERECO").AsString());
            qryMesmoEndereco.ParamByName(u"NUMERO"_s).SetAsString(Campo(qryEntidade, "NUMERO").AsString());
            qryMesmoEndereco.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
            qryMesmoEndereco.Open();
            if (!qryMesmoEndereco.IsEmpty()) {
                auto* d = ui::Form::Create<TF_Entidade2_Cliente_EnderecoR>(*this);
                ui::FreeAtExit libera(d);
                d->ShowModal();
            }
        }
        if (!cadastraEnderecoCliente) {
            // The refusal also undoes the choice, with the exclusivity lifted for that. Unchecking
            // does not reach the click handler, hence the explicit refresh.
            rbPapel[size_t(Papel::Cliente)]->setAutoExclusive(false);
            rbPapel[size_t(Papel::Cliente)]->setChecked(false);
            rbPapel[size_t(Papel::Cliente)]->setAutoExclusive(true);
            RadioPapelClick();
            return passo6();
        }
    }
    // The role's form may have created or changed the role row, so the partner is reloaded before
    // passo6 looks at the boxes. In the opposite order, the first role of a new partner would not
    // count and would not be committed.
    if (const AbrePapel* abre = AbridorPapel(i->codigo)) (*abre)(*this);
    PreparaDetalhe(Campo(qryEntidade, "ID_ENTIDADE").AsInteger(), false);
    passo6();
}

// Deletes the role's row, then the link between partner and role type. Nothing is committed here:
// the deletion stays in the open transaction until the next Confirma.
void TF_Entidade2_Detalhe::bbDelTipoEntidadeClick()
{
    const InfoPapel* i = PapelEscolhido();
    if (!i) return;
    iniciaTransacao();
    const qint64 id = Campo(qryEntidade, "ID_ENTIDADE").AsInteger();
    // Reloads the form on each way out from here, whether the user says No, a statement fails or
    // all goes well. The id is copied beforehand because the reload closes the partner row. Errors
    // are swallowed, since an exception leaving a destructor during unwinding would end the
    // program.
    struct Recarrega {
        TF_Entidade2_Detalhe* f;
        qint64 id;
        ~Recarrega()
        {
            try {
                f->PreparaDetalhe(id, false);
            } catch (...) {
            }
        }
    } recarrega{this, id};
    if (ui::Dialogs::MessageBox(i->pergunta, u"Mensagem"_s, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    db::Query& papel = QueryPapel(i->papel);
    papel.First();
    db::Query exclui;
    exclui.SQL().SetText(i->exclusao);
    // Parameters are filled by name from the role row, so each role's statement can use the keys
    // it needs. ID_ENTIDADE falls back to the partner's id when the role query has no such column.
    for (int k = 0; k < exclui.ParamCount(); ++k) {
        db::Param& p = exclui.ParamAt(k);
        if (db::Field* f = papel.FindField(p.Name())) p.SetValue(f->Value());
        else if (p.Name().compare(u"ID_ENTIDADE"_s, Qt::CaseInsensitive) == 0) p.SetAsInteger(id);
    }
    exclui.ExecSQL();
    db::Query link;
    link.SQL().SetText(u"DELETE FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE"
                       " AND ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE"_s);
    link.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(id);
    link.ParamByName(u"ID_TIPO_ENTIDADE"_s).SetAsInteger(Q_Parametro_Setup.FieldByName(i->coluna).AsInteger());
    link.ExecSQL();
    // The special regime belongs to this role: its mark is shown only while the role is held, so
    // it is hidden and reset to 0 when the role goes.
    if (i->papel == Papel::Pecuarista) {
        Controle("cbRegimeEspecial")->setVisible(false);
        db::Query r;
        r.SQL().SetText(u"UPDATE KORVA_VEN.ENTIDADE SET REGIME_ESPECIAL = 0 WHERE ID_ENTIDADE = :ID_ENTIDADE"_s);
        r.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(id);
        r.ExecSQL();
    }
}

// ---- saving -----------------------------------------------------------------------------------------

void TF_Entidade2_Detalhe::propaga()
{
    // Reads the same row that has just been written, so the role rows receive the saved values.
    TEntidade e;
    PegaDadosEntidade(e);
    for (const Propagacao& p : kPropagacoes) {
        if (!TemPapel(p.papel)) continue;
        try {
            // Each role has its own savepoint: a statement that fails is undone alone, and the
            // partner and the other roles can go on in the same transaction.
            base().Savepoint([&] {
                db::Query q;
                q.SQL().SetText(p.sql);
                bindIdentidade(q, e);
                q.ExecSQL();
            });
        } catch (const platform::Error& erro) {
            // The partner stays saved; the role row keeps what it had.
            ui::Dialogs::MessageDlg(u"Os dados de "_s + p.nome + u" não foram atualizados:\r"_s + erro.message(),
                                    ui::MsgDlgType::Warning, ui::mbOK);
        }
    }
}

// False is a refusal the user has been told about, or no open partner; a failed write raises. True
// means the row reached the database inside the transaction, not that it was committed.
bool TF_Entidade2_Detalhe::GravaEntidade()
{
    if (!qryEntidade.Active()) return false;
    const bool estrangeiro = Campo(qryEntidade, "TIPO_ENTIDADE").AsString() == u"E"_s;
    // Without the web service the postal code must exist in the local table together with its
    // city; with it, the service must answer 0. Foreign partners skip both checks.
    if (framework::ParametroSistema(u"UTILIZA_WEBSERVICE_CEP"_s).toLongLong() != 1) {
        if (!estrangeiro) {
            const QVariant cidade =
                framework::RetornaCampo(u"KORVA_FIN.CEP P JOIN KORVA_FIN.CIDADE C ON P.CODIGO_CIDADE = C.ID_CIDADE"_s,
                                        u"C.DESCRICAO"_s, u"P.CEP"_s, {}, Campo(qryEntidade, "CEP").AsString());
            if (cidade.isNull()) {
                ui::Dialogs::MessageDlg(u"CEP não encontrado!"_s, ui::MsgDlgType::Warning, ui::mbOK);
                return false;
            }
        }
    } else if (!estrangeiro && F_CEP && F_CEP->Consulta(Campo(qryEntidade, "CEP").AsString()) != 0) {
        // A refusal, not an error: the caller's next step (the commit after a role form) still runs.
        ui::Dialogs::MessageDlg(u"CEP não encontrado!"_s, ui::MsgDlgType::Error, ui::mbOK);
        return false;
    }
    try {
        // The row may be out of edit and still pending in the cache, as after the post in
        // B_SefazClick, so ApplyUpdates runs either way.
        if (Editando(qryEntidade)) qryEntidade.Post();
        qryEntidade.ApplyUpdates();
    } catch (const platform::Abort&) {
        // A failure after the post leaves the row out of edit; it is put back so the user can
        // correct it and save again. Abort is passed on without a further message.
        if (!Editando(qryEntidade) && !qryEntidade.IsEmpty()) qryEntidade.Edit();
        throw;
    } catch (const platform::Error& erro) {
        if (!Editando(qryEntidade) && !qryEntidade.IsEmpty()) qryEntidade.Edit();
        // The server's error code is looked for in both texts of the error. It is turned into a
        // plain message with the focus on the field, and Abort then ends the save without a second
        // message.
        if (erro.technical().contains(u"VEN0580_0009"_s, Qt::CaseInsensitive) ||
            erro.message().contains(u"VEN0580_0009"_s, Qt::CaseInsensitive)) {
            ui::Dialogs::MessageBox(u"O campo CPF/CNPJ não pode ser nulo."_s, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
            foca(edtCpfCnpj);
            throw platform::Abort();
        }
        platform::raise(u"Erro durante a gravação dos dados.\r"_s + erro.message());
    }
    // Clears the list of pending rows so that the next save does not send them again. The database
    // transaction is still open after this.
    qryEntidade.CommitUpdates();
    return true;
}

// ---- toolbar ------------------------------------------------------------------------------------------

void TF_Entidade2_Detalhe::postaEmail()
{
    // The post runs the e-mail checks, so this call can raise and stop the handler that made it.
    if (qryEmail.Active() && Editando(qryEmail)) qryEmail.Post();
}

// Finishes the current partner before starting another: the e-mail rule, at least one role, the
// save and the commit must all pass. Otherwise the current partner stays on screen.
void TF_Entidade2_Detalhe::B_NovoClick(QObject*)
{
    postaEmail();
    if (!RegraEmailFaturamento()) return;
    bool algum = false;
    for (const InfoPapel& p : Papeis()) algum = algum || TemPapel(p.papel);
    if (!algum) {
        ui::Dialogs::MessageDlg(u"É necessario relacionar o novo registro a um Tipo de Entidade!"_s,
                                ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    SetActiveControl(nullptr);
    const bool editando = Editando(qryEntidade);
    const bool gravou = editando && GravaEntidade();
    // The commit runs even if the save was refused, so role changes already written are kept. The
    // refusal then stops the handler one line later.
    if (!Confirma()) return;
    if (editando && !gravou) return;
    PreparaDetalhe(0, true);
    // From here on FormCloseQuery demands a role for the saved partner, and the code field stays
    // open.
    situacao = u"N"_s;
    dbrgFormaJuridica->setEnabled(true);
    FormaJuridicaClick();
    framework::Habilita(Controle("edtCodigo"), true);
    Campos->get<ui::DBEdit>("edtCodigo")->SetReadOnly(false);
    for (db::Query* q : {&qryEmail, &qryTelefone}) {
        if (Editando(*q)) q->Post();
        q->Close();
        // The contact lists move to the id that OnNewRecord has just drawn, so rows added from now
        // on appear under the new partner.
        q->ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
        q->Open();
    }
    PageControl1->SetActivePage(TS_Dados);
    framework::Habilita(edtCpfCnpj, true);
    edtCpfCnpj->SetReadOnly(false);
    foca(edtCpfCnpj);
}

// Saves and closes; the commit is left to FormCloseQuery. A possible duplicate document stops the
// save before anything is written.
void TF_Entidade2_Detalhe::B_GravaClick(QObject*)
{
    SetActiveControl(nullptr);
    if (!VerificaCpfCnpjDuplicado()) return;
    const bool estrangeiro = Campo(qryEntidade, "TIPO_ENTIDADE").AsString() == u"E"_s;
    bool gravou = false;
    if (framework::ParametroSistema(u"UTILIZA_WEBSERVICE_CEP"_s).toLongLong() == 1) {
        // Asked here as well as in GravaEntidade so that a failure raises the service's own
        // explanation; GravaEntidade alone would just report the code as not found. For a foreign
        // partner the answer is ignored.
        const int r = F_CEP->Consulta(Campo(qryEntidade, "CEP").AsString());
        if (r == 0 || estrangeiro) gravou = GravaEntidade();
        else platform::raise(F_CEP->MensagemFalha(r));
    } else {
        gravou = GravaEntidade();
    }
    if (gravou) {
        SetModalResult(ui::mrOk);
        // A modal form ends through its result; one shown without a modal loop has to be closed
        // explicitly.
        if (!Modal()) Close();
    }
    // An e-mail row still in edit is posted just when both address and type are filled. An empty
    // row is left alone, as its check would raise.
    if (qryEmail.Active() && Editando(qryEmail) && !Campo(qryEmail, "EMAIL").AsString().isEmpty() &&
        !Campo(qryEmail, "TIPO_MAIL").AsString().isEmpty())
        qryEmail.Post();
}

// The billing e-mail rule can keep the form open here. Unsaved changes to the partner are dealt
// with in FormCloseQuery.
void TF_Entidade2_Detalhe::B_SairClick(QObject*)
{
    postaEmail();
    if (!RegraEmailFaturamento()) return;
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// There is something to save when either the partner row or an e-mail row is in edit. Phones are
// not considered.
void TF_Entidade2_Detalhe::AtualizaGrava()
{
    B_Grava->setEnabled((qryEntidade.Active() && Editando(qryEntidade)) || (qryEmail.Active() && Editando(qryEmail)));
}

void TF_Entidade2_Detalhe::FormShow()
{
    TF_DetalheProprio::FormShow();
    // Registering postal codes by hand makes sense only while the local table is in use.
    B_CadastrarCep->setVisible(framework::ParametroSistema(u"UTILIZA_WEBSERVICE_CEP"_s).toLongLong() == 0);
    PageControl1->SetActivePage(TS_Dados);
    MASK_CPF = Config("MASCARA_CPF").toString();
    MASK_CNPJ = Config("MASCARA_CNPJ").toString();
    FormaJuridicaClick();
    // "A" stands for a partner opened to be altered: its legal form is fixed. "N", tested below,
    // is a new one, the only case in which the code can be typed.
    if (situacao == u"A"_s) {
        dbrgFormaJuridica->setEnabled(false);
        foca(edtCpfCnpj);
    }
    auto* codigo = Campos->get<ui::DBEdit>("edtCodigo");
    framework::Habilita(codigo, situacao == u"N"_s);
    codigo->SetReadOnly(situacao != u"N"_s);
    Controle("cbRegimeEspecial")->setVisible(TemPapel(Papel::Pecuarista));
    // With telemarketing the phones are kept in the list on their own page, and the three single
    // fields with their labels are hidden. Without it the page is hidden and the fields remain. A
    // missing setting counts as without.
    const bool telemarketing = Config("UTILIZA_TELEMARKETING").toLongLong() == 1;
    PageControl1->SetTabVisible(TS_Telefones, telemarketing);
    for (const char* n : {"edtFone", "edtFax", "edtCelular"}) {
        Controle(n)->setVisible(!telemarketing);
        if (auto* r = Campos->rotulo(QString::fromLatin1(n))) r->setVisible(!telemarketing);
    }
    // With no partner open the id is 0, which still lets the contact lists open.
    const qint64 id = qryEntidade.Active() ? Campo(qryEntidade, "ID_ENTIDADE").AsInteger() : 0;
    qryTelefone.Close();
    qryTelefone.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(id);
    qryTelefone.Open();
    iniciaTransacao();
    // The right to change the document is looked up for the roles the partner holds. The lowest
    // value sorts first and decides: roles with 1 and 0 give 0, so a single role without the right
    // locks the field.
    if (situacao == u"A"_s) {
        db::Query direito;
        direito.SQL().SetText(u"SELECT I.ALTERA_CPF_CNPJ FROM KORVA_VEN.ITEM_SETUP_ENTIDADE I\n"
                              "  JOIN KORVA_VEN.SETUP_ENTIDADE S ON S.ID_SETUP_ENTIDADE = I.ID_SETUP_ENTIDADE\n"
                              "  JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = I.ID_TIPO_ENTIDADE\n"
                              " WHERE UPPER(S.USERNAME) = UPPER(:USUARIO)\n"
                              "   AND T.CODIGO_TIPO_ENTIDADE IN ("_s +
                              ListaCodigosPapeis() + u")\n ORDER BY I.ALTERA_CPF_CNPJ"_s);
        direito.ParamByName(u"USUARIO"_s).SetAsString(framework::UsuarioBanco());
        direito.Open();
        // No setup row for the partner's roles: the document stays as it is.
        const bool pode = !direito.IsEmpty() && direito.Fields(0).AsInteger() != 0;
        edtCpfCnpj->SetReadOnly(!pode);
        ui::SetColor(edtCpfCnpj, pode ? ui::clWindow() : QColor(240, 240, 240));
    }
    Controle("cbDocTemporario")->setVisible(framework::ParametroSistema(u"UTILIZA_CONTROLE_CNPJ_TEMP"_s).toLongLong() != 0);
    qryEmail.Close();
    qryEmail.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(id);
    qryEmail.Open();
    qryTipoEmail.Close();
    qryTipoEmail.Open();
    // Runs last because it sets the enabled state of the whole page from the partner's active
    // state and SomenteLeitura, over what was set above.
    atualizaBloqueio();
}

void TF_Entidade2_Detalhe::atualizaBloqueio()
{
    const bool ativa = Ativa();
    // The caption is more than text: B_BloquearClick compares it to decide between activating and
    // inactivating, so the two literals must stay equal.
    B_Bloquear->SetCaption(ativa ? u"&Inativar"_s : u"&Ativar"_s);
    PnlEntidadeBloqueada->setVisible(!ativa);
    // Switches the whole page first; the lines after it make the exceptions, so their order
    // matters.
    framework::HabilitaControles(Client(), ativa);
    for (ui::SpeedButton* b : {B_Novo, B_Grava}) b->setEnabled(ativa && (b != B_Grava || Editando(qryEntidade)));
    // These stay available on an inactive partner, so it can be left, have its history viewed and
    // be activated again.
    B_Sair->setEnabled(true);
    B_Historico->setEnabled(true);
    B_Bloquear->setEnabled(true);
    if (ativa) AplicaMascaras();
    // The blanket switch above knows nothing of rights, so the role buttons are set again from the
    // user's permissions.
    HabilitaBotoesPapeis();
    // Read-only comes last to win over everything before it, the activation button included.
    // Leaving and viewing the history remain possible.
    if (SomenteLeitura) {
        framework::HabilitaControles(Client(), false);
        for (ui::SpeedButton* b : {B_Novo, B_Grava, B_Bloquear}) {
            b->setEnabled(false);
            framework::MantemDesabilitado(b);
        }
    }
}

// Each refusal sets canClose to false and returns before the commit, so the form stays open with
// its transaction. The questions go from the contact rows to the partner, then to the mandatory
// phone and role.
void TF_Entidade2_Detalhe::FormCloseQuery(bool& canClose)
{
    postaEmail();
    if (!RegraEmailFaturamento()) {
        canClose = false;
        return;
    }
    if (Editando(qryEntidade)) {
        switch (ui::Dialogs::MessageBox(u"Deseja gravar os dados?"_s, u"Mensagem"_s, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION)) {
        case ui::IDYES:
            SetActiveControl(nullptr);
            if (!GravaEntidade()) {
                canClose = false;
                return;
            }
            break;
        // No leaves the row in edit and unsaved. What was applied earlier, such as role changes,
        // is still committed below.
        case ui::IDNO:
            break;
        default:
            canClose = false;
            return;
        }
    }
    // Demanded when both settings are 1 and the list is open, since without telemarketing the
    // phone page is hidden.
    if (Config("OBRIGATORIEDADE_TELEFONE").toLongLong() == 1 && Config("UTILIZA_TELEMARKETING").toLongLong() == 1 &&
        qryTelefone.Active() && qryTelefone.IsEmpty()) {
        // Set before raising, because the exception leaves the method at once.
        canClose = false;
        platform::raise(u"É necessário inserir ao menos um telefone na aba \"Telefones\", por favor verifique! "_s);
    }
    // A new partner that was saved must have a role. If it is still in edit here, the user chose
    // not to save it and the demand does not apply.
    if (situacao == u"N"_s && !Editando(qryEntidade)) {
        bool algum = false;
        for (const InfoPapel& p : Papeis()) algum = algum || TemPapel(p.papel);
        if (!algum) {
            ui::Dialogs::MessageDlg(u"É necessario relacionar o novo registro a um Tipo de Entidade!"_s,
                                    ui::MsgDlgType::Information, ui::mbOK);
            canClose = false;
            return;
        }
        for (db::Query& q : Q_Papeis) q.Close();
        qryEntidade.Close();
    }
    if (!Confirma()) {
        canClose = false;
        return;
    }
    postaEmail();
}

// ---- block, registry -------------------------------------------------------------------------------------

void TF_Entidade2_Detalhe::B_BloquearClick()
{
    using framework::F_Login_Confirmacao;
    // Asks for a login at this moment, and the right is checked for the person who typed it, so a
    // colleague with permission can authorize the change. Cancelling or failing to connect ends
    // without a change.
    F_Login_Confirmacao = ui::Form::Create<framework::TF_Login_Confirmacao>(nullptr);
    ui::FreeAtExit libera(&F_Login_Confirmacao);
    F_Login_Confirmacao->Senha->clear();
    F_Login_Confirmacao->ShowModal();
    if (!F_Login_Confirmacao->conectou) return;
    db::Query q;
    q.SQL().SetText(u"SELECT PERMITE_BLOQUEAR_ENTIDADE, PERMITE_DESBLOQUEAR_ENTIDADE FROM KORVA_RH.FUNCIONARIO\n"
                    " WHERE USERNAME = :USUARIO"_s);
    // The login name as the server keeps it (unquoted names are lower case).
    q.ParamByName(u"USUARIO"_s).SetAsString(F_Login_Confirmacao->Usuario->Text().trimmed().toLower());
    q.Open();
    const bool ativar = B_Bloquear->Caption() == u"&Ativar"_s;
    // Each direction has its own permission. A login without an employee row gets 0 and is
    // refused.
    const qint64 permitido = q.IsEmpty() ? 0 : q.FieldByName(ativar ? u"PERMITE_DESBLOQUEAR_ENTIDADE"_s
                                                                     : u"PERMITE_BLOQUEAR_ENTIDADE"_s).AsInteger();
    if (permitido != 1)
        platform::raise(ativar ? u"Atenção! Usuário sem permissão para Ativar Entidade! Verifique! "_s
                               : u"Atenção! Usuário sem permissão para Inativar Entidade! Verifique! "_s);
    iniciaTransacao();
    db::Query bloqueio;
    // Written directly because the partner's own UPDATE leaves ATIVA out. It joins the open
    // transaction and becomes final with the next commit.
    bloqueio.SQL().SetText(u"UPDATE KORVA_VEN.ENTIDADE SET ATIVA = :ATIVA, DATA_BLOQUEIO_DESBLOQUEIO = SYSDATE(),\n"
                           "       USUARIO_BLOQUEIO_DESBLOQUEIO = TRIM(:USUARIO)\n"
                           " WHERE ID_ENTIDADE = :ID_ENTIDADE"_s);
    bloqueio.ParamByName(u"ATIVA"_s).SetAsInteger(ativar ? 1 : 0);
    bloqueio.ParamByName(u"USUARIO"_s).SetAsString(framework::UsuarioBanco());
    bloqueio.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
    bloqueio.ExecSQL();
    // The row in memory has to follow the direct update, since Ativa reads it there. This leaves
    // the row in edit, so closing the form asks whether to save.
    if (!Editando(qryEntidade)) qryEntidade.Edit();
    Campo(qryEntidade, "ATIVA").SetAsInteger(ativar ? 1 : 0);
    atualizaBloqueio();
    ui::Dialogs::MessageDlg(ativar ? u"Entidade Ativada com Sucesso!"_s : u"Entidade Inativada com Sucesso!"_s,
                            ui::MsgDlgType::Information, ui::mbOK);
}

// Three uses of the registry: Cadastro fills a new partner, Consulta records the answer for an
// existing customer, and the remaining one offers the data for an existing partner. Pesquisa, or
// no consultation form, does nothing.
void TF_Entidade2_Detalhe::ConsultarDadosSefaz(const QString& CNPJ, const QString& UF, double codigoEmpresa,
                                               double codigoCliente, TTipoConsulta tipo)
{
    if (tipo == TTipoConsulta::Pesquisa || !F_SEFAZ) return;
    integration::TXMLCadastro& x = F_SEFAZ->XMLCadastro;
    // Looks at the answer when called, so it must come after the consultation. A regime containing
    // "SIMPLES" in any case gives 1, unless the situation is "0", which gives 0.
    auto simples = [&] {
        return x.RegimeApuracao.toUpper().contains(u"SIMPLES"_s) && x.SituacaoCadastro != u"0"_s ? 1 : 0;
    };
    // Puts the row into edit at the first value written. The direct SetAsInteger calls below rely
    // on a poe before them having done so.
    auto poe = [this](const char* coluna, const QString& valor) {
        if (!Editando(qryEntidade)) qryEntidade.Edit();
        Campo(qryEntidade, coluna).SetAsString(valor);
    };
    if (tipo == TTipoConsulta::Cadastro) {
        const int r = F_SEFAZ->ConsultaNovoCNPJ(codigoEmpresa, CNPJ);
        // These three results carry usable data; 3 also means the postal code is invalid and has
        // to be corrected. Any other result fills nothing and opens the document and legal form
        // for typing.
        if (r == 0 || r == 1 || r == 3) {
            poe("NOME", x.Nome.toUpper());
            poe("FANTASIA", x.Fantasia.toUpper());
            poe("RG_INSCRICAO", x.IE);
            poe("ENDERECO", x.Endereco.toUpper());
            poe("NUMERO", x.Numero);
            poe("BAIRRO", x.Bairro.toUpper());
            poe("CIDADE", x.Cidade.toUpper());
            poe("CEP", x.CEP);
            poe("UF", x.UF);
            poe("CODIGO_CNAE", x.CNAE);
            Campo(qryEntidade, "SIMPLES_NACIONAL").SetAsInteger(simples());
            // Data obtained for this document must not end up under another one, so document and
            // legal form are locked.
            edtCpfCnpj->SetReadOnly(true);
            dbrgFormaJuridica->setEnabled(false);
            if (r == 3) {
                ui::Dialogs::MessageDlg(u"A consulta de dados no WebService retornou um CEP inválido! Será necessário "
                                        "corrigir essa informação."_s,
                                        ui::MsgDlgType::Warning, ui::mbOK);
                if (edtCep->isEnabled()) {
                    foca(edtCep);
                    edtCep->selectAll();
                }
            }
        } else {
            edtCpfCnpj->SetReadOnly(false);
            dbrgFormaJuridica->setEnabled(true);
        }
        return;
    }
    if (tipo == TTipoConsulta::Consulta) {
        // If the last answer is already for this document it is used again, without a second
        // consultation. Clearing x.CNPJ at the end makes the next call consult anew.
        const int r = x.CNPJ != CNPJ ? F_SEFAZ->ConsultaCNPJ(codigoEmpresa, CNPJ, UF) : 0;
        if (r != 0 && r != 1) return;
        // Stores the full XML answer as an occurrence of the customer, under a file name made of
        // the document number and the day.
        db::Query o;
        o.SQL().SetText(u"INSERT INTO KORVA_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA,"
                        " DATA_CRIACAO, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, USUARIO, NOME_ARQUIVO, ARQUIVO)\n"
                        "VALUES (nextval('korva_fin.sq_ocorrencia_cliente'), :CODIGO_CLIENTE, SYSDATE(), SYSDATE(), 'Z', 0,"
                        " 'Consulta Automática Sefaz', SESSION_USER, :NOME_ARQUIVO, :ARQUIVO)"_s);
        o.ParamByName(u"CODIGO_CLIENTE"_s).SetAsFloat(codigoCliente);
        o.ParamByName(u"NOME_ARQUIVO"_s).SetAsString(CNPJ + QDate::currentDate().toString(u"ddMMyyyy"_s) + u".xml"_s);
        o.ParamByName(u"ARQUIVO"_s).SetAsString(x.XML);
        o.ExecSQL();
        // Any situation other than "1" also adds a blocking entry to the customer's history.
        if (x.SituacaoCadastro != u"1"_s) {
            db::Query b;
            b.SQL().SetText(u"INSERT INTO KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO,"
                            " CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO)\n"
                            "VALUES (nextval('korva_fin.sq_historico_bloqueio_cliente'), TRUNC(SYSDATE()),"
                            " 'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE, SESSION_USER, 7)"_s);
            b.ParamByName(u"CODIGO_CLIENTE"_s).SetAsFloat(codigoCliente);
            b.ExecSQL();
        }
        x.CNPJ.clear();
        return;
    }
    // ConsultaParcial
    const int r = F_SEFAZ->ConsultaCNPJ(codigoEmpresa, CNPJ, UF);
    if (r != 0 && r != 1) return;
    // The activity code and the Simples mark are stored without asking. The other values wait for
    // the user's consent.
    poe("CODIGO_CNAE", x.CNAE);
    Campo(qryEntidade, "SIMPLES_NACIONAL").SetAsInteger(simples());
    // The columns here and the values below are matched by position: the third pair, RG_INSCRICAO,
    // takes the third value, x.IE. An insertion in one list needs the same in the other.
    const std::pair<const char*, QString> itens[] = {
        {"NOME", u"Nome: "_s},          {"FANTASIA", u"Fantasia: "_s}, {"RG_INSCRICAO", u"I.E.: "_s},
        {"ENDERECO", u"Endereço: "_s}, {"NUMERO", u"Número: "_s},     {"BAIRRO", u"Bairro: "_s},
        {"CIDADE", u"Cidade: "_s},     {"UF", u"UF: "_s},             {"CEP", u"CEP: "_s}};
    const QString valores[] = {x.Nome, x.Fantasia, x.IE, x.Endereco, x.Numero, x.Bairro, x.Cidade, x.UF, x.CEP};
    QString texto;
    // Values the registry left empty are neither listed nor copied, so an incomplete answer does
    // not erase what the partner already has.
    for (size_t k = 0; k < std::size(itens); ++k)
        if (!valores[k].isEmpty()) texto += u"\r"_s + itens[k].second + valores[k];
    if (texto.isEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Atualizar Dados?"_s + texto, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    for (size_t k = 0; k < std::size(itens); ++k)
        if (!valores[k].isEmpty()) poe(itens[k].first, valores[k]);
}

void TF_Entidade2_Detalhe::B_SefazClick()
{
    // Changes in progress are posted first, with their checks, so an error shows up before the
    // consultation begins. The row then goes back to edit to take the answer.
    if (Editando(qryEntidade)) {
        SetActiveControl(nullptr);
        qryEntidade.Post();
    }
    qryEntidade.Edit();
    PnlSefaz->setVisible(true);
    // Lets the notice be painted before the call blocks the screen. User input is held back so
    // that no second click comes in during the wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Hides the notice on every way out. An empty activity code is taken as the sign that no data
    // came; declining the update does not trigger the message if the code was filled, as it is
    // stored before the question.
    struct Fim {
        TF_Entidade2_Detalhe* f;
        ~Fim()
        {
            f->PnlSefaz->setVisible(false);
            if (Campo(f->qryEntidade, "CODIGO_CNAE").AsString().isEmpty())
                ui::Dialogs::MessageDlg(u"A consulta não retonou os dados, favor inserir manualmente!"_s,
                                        ui::MsgDlgType::Information, ui::mbOK);
        }
    } fim{this};
    // The customer code is 0 because this kind of consultation does not use it.
    ConsultarDadosSefaz(edtCpfCnpj->Text(), Campo(qryEntidade, "UF").AsString(), 1, 0, TTipoConsulta::ConsultaParcial);
}

// ---- same-address dialog ----------------------------------------------------------------------------------

TF_Entidade2_Cliente_EnderecoR::TF_Entidade2_Cliente_EnderecoR(TF_Entidade2_Detalhe& hub) : TF_BaseForm(&hub)
{
    // The answer goes back through hub.cadastraEnderecoCliente, which bbEditTipoEntidadeClick
    // reads after the dialog closes; the modal result is not looked at there.
    setObjectName(u"F_Entidade2_Cliente_EnderecoR"_s);
    SetCaption(u"Entidade - Clientes com mesmo endereço"_s);
    B_Confirmar = AddButton(u"B_Confirmar"_s, u"&Confirmar"_s, u"Confirmar"_s, u"ok"_s);
    B_Cancelar = AddButton(u"B_Cancelar"_s, u"&Cancelar"_s, u"Cancelar"_s, u"cancela"_s);
    auto* aviso = new ui::Label(u"Atenção, clientes cadastrados com o mesmo endereço!"_s, Client());
    aviso->setStyleSheet(u"font-weight: bold; color: #b00000"_s);
    ClientLayout()->addWidget(aviso);
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    // Shows the hub's own query, which must be open with the partner's address before the dialog
    // is created.
    DBGrid1->SetDataSource(&hub.dsMesmoEndereco);
    DBGrid1->SetColumns({{u"CODIGO_CLIENTE"_s, u"Código"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 220},
                         {u"CNPJ"_s, u"CNPJ"_s, 130}, {u"CEP"_s, u"CEP"_s, 80}, {u"ENDERECO"_s, u"Endereço"_s, 200},
                         {u"NUMERO"_s, u"Número"_s, 60}, {u"BAIRRO"_s, u"Bairro"_s, 120},
                         {u"DATA_CADASTRO"_s, u"Data Cadastro"_s, 90}});
    DBGrid1->setEnabled(true);
    ClientLayout()->addWidget(DBGrid1, 1);
    // Both handlers keep a reference to the hub, which owns the dialog and outlives it.
    B_Confirmar->OnClick = [this, &hub](QObject*) {
        hub.cadastraEnderecoCliente = true;
        SetModalResult(ui::mrOk);
    };
    B_Cancelar->OnClick = [this, &hub](QObject*) {
        hub.cadastraEnderecoCliente = false;
        SetModalResult(ui::mrCancel);
    };
    resize(860, 360);
}

} // namespace korva::partners
