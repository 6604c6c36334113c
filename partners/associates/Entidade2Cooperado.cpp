/*
 * Builds and runs the form for a partner's cooperative-member row. The constructor declares the
 * SQL for that row, hangs checks on the Q_Papel dataset and binds the screen fields to it by
 * column name; FormShow then fills the heading from the partner held by the hub. While the user
 * edits, the payment form decides which bank fields are visible and kept. On posting,
 * verificaConta turns the typed ledger number into the stored key, so the screen works with
 * NUMERO_CONTA and the table with CODIGO_CONTA_CONTABIL.
 */
#include "partners/associates/Entidade2Cooperado.h"

#include "framework/CpfCnpj.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Points at the form built last; the destructor resets it only when it still points at the form
// being destroyed.
TF_Entidade2_Cooperado* F_Entidade2_Cooperado = nullptr;

namespace {

const QString kTag = u"/*PRG # 4369*/"_s;

// One list serves both the insert and the update, so a column added here is written by both. The
// joined display columns (NOME_BANCO, NUMERO_CONTA, DESCRICAO_CONTA_CONTABIL) must stay out: they
// do not belong to COOPERADO.
const QStringList kColunas = {
    u"ID_COOPERADO"_s, u"CODIGO_COOPERADO"_s, u"DATA_ADMISSAO"_s, u"DATA_DESLIGAMENTO"_s, u"ID_ENTIDADE"_s,
    u"SEQUENCIAL_TRANSPORTADORA"_s, u"TIPO_CARRETO"_s, u"CODIGO_ANTIGO"_s, u"FORNECEDOR_NAO_COOPERADO"_s,
    u"FORMA_PAGAMENTO"_s, u"CODIGO_BANCO"_s, u"AGENCIA"_s, u"CONTA_CORRENTE"_s, u"CODIGO_CONTA_CONTABIL"_s,
    u"FAVORECIDO"_s, u"NUMERO_MATRICULA"_s, u"NUMERO_LIVRO"_s, u"NUMERO_FOLHA"_s, u"VALOR_COTA_CAPITAL_SOCIAL"_s,
    u"OBSERVACAO"_s, u"CODIGO_AGENCIA"_s, u"TIPO_PESSOA"_s};

QString sqlInsere() { return SqlInserePapel(kTag, u"KORVA_COOP.COOPERADO"_s, kColunas); }
// ID_COOPERADO is named apart as the column that identifies the row to update; it comes from
// novaLinha when the row is new.
QString sqlAltera() { return SqlAlteraPapel(kTag, u"KORVA_COOP.COOPERADO"_s, kColunas, u"ID_COOPERADO"_s); }

// Offers just the accounts without children, the same rule verificaConta applies to a number typed
// by hand.
const QString kContasUltimoNivel =
    u"SELECT CONTA \"Código\", DESCRICAO \"Descrição\", CLASSIFICACAO \"Classificação\" FROM KORVA_FIS.CONTA_CONTABIL\n"
     " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0"_s;

// The fields the bank choice shows or hides.
const char* const kBanco[] = {"edtBanco", "edtAgencia", "edtCodigoAgencia", "edtContaCorrente"};

} // namespace

// The 9 passed to the base is the role number under which RegistraCooperado registers this form;
// the two must agree.
TF_Entidade2_Cooperado::TF_Entidade2_Cooperado(QWidget* owner) : TF_Entidade2_Papel(owner, 9)
{
    setObjectName(u"F_Entidade2_Cooperado"_s);
    SetCaption(u"Detalhes Cooperado"_s);
    F_Entidade2_Cooperado = this;
    // The left joins keep the member's row in the result when it has no carrier, bank or ledger
    // account. Their aliases are what the screen shows beside the codes.
    Declara({.sql = kTag + u" SELECT C.*, T.RAZAO_SOCIAL, B.NOME NOME_BANCO, CC.CONTA NUMERO_CONTA,"
                           " CC.DESCRICAO DESCRICAO_CONTA_CONTABIL\n"
                           "  FROM KORVA_COOP.COOPERADO C\n"
                           "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
                           "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
                           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
                           " WHERE C.ID_ENTIDADE = :ID_ENTIDADE"_s,
             .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_COOP.COOPERADO WHERE ID_COOPERADO = :OLD_ID_COOPERADO"_s,
             .novaLinha = [this](db::DataSet& q, const TEntidade& e) { novaLinha(q, e); }});
    // Hung on the post, so the ledger key is worked out again each time the row is posted, and an
    // exception thrown there stops the post.
    Q_Papel.BeforePost = [this](db::DataSet&) { verificaConta(); };
    // The display format and the change handler are put on the fields after each opening. The
    // handler clears other fields but never FORMA_PAGAMENTO itself, so it does not call itself
    // again.
    Q_Papel.AfterOpen = [this](db::DataSet& q) {
        Campo(q, "VALOR_COTA_CAPITAL_SOCIAL").DisplayFormat = u"#,##0.00"_s;
        Campo(q, "FORMA_PAGAMENTO").OnChange = [this](db::Field&) { FormaPagamento(); };
    };

    // The partner being edited.
    auto* cabecalho = new QGridLayout;
    ClientLayout()->addLayout(cabecalho);
    auto rotulo = [this](const char* nome) {
        auto* l = RotuloDescricao(Client(), QString::fromLatin1(nome));
        return l;
    };
    lblCooperado = rotulo("lblCooperado");
    lblCodigo = rotulo("lblCodigo");
    lblCpf = rotulo("lblCpf");
    lblInscricao = rotulo("lblInscricao");
    cabecalho->addWidget(new ui::Label(u"Cooperado"_s, Client()), 0, 0);
    cabecalho->addWidget(lblCodigo, 0, 1);
    cabecalho->addWidget(lblCooperado, 0, 2, 1, 3);
    cabecalho->addWidget(new ui::Label(u"CPF"_s, Client()), 1, 0);
    cabecalho->addWidget(lblCpf, 1, 1, 1, 2);
    cabecalho->addWidget(new ui::Label(u"Insc. Estadual"_s, Client()), 1, 3);
    cabecalho->addWidget(lblInscricao, 1, 4);
    cabecalho->setColumnStretch(2, 1);

    PageControl1 = CriaPaginas();
    TS_DadosPessoais = PageControl1->AddSheet(u"TS_DadosPessoais"_s, u"Dados Pessoais"_s);
    auto* v = new QVBoxLayout(TS_DadosPessoais);
    auto* campos = new QWidget(TS_DadosPessoais);
    v->addWidget(campos);
    v->addStretch(1);
    auto* ds = &DS_Papel;
    // The nome of each entry is the handle the rest of the class uses: kBanco, FormShow and the
    // look-up handlers below find their controls by these strings, so renaming one here means
    // renaming it there.
    Campos = std::make_unique<LinhasCampos>(campos, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Data Admissão"_s, .campo = u"DATA_ADMISSAO"_s, .tipo = TipoCampo::Data, .nome = u"edtDataAdmissao"_s, .largura = 110},
        {.rotulo = u"Data Desligamento"_s, .campo = u"DATA_DESLIGAMENTO"_s, .tipo = TipoCampo::Data, .nome = u"edtDataDesligamento"_s,
         .largura = 110, .mesmaLinha = true},
        {.rotulo = u"Código Antigo"_s, .campo = u"CODIGO_ANTIGO"_s, .nome = u"edtCodigoAntigo"_s, .largura = 110, .tamanho = 20,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Fornecedor não Cooperado"_s, .campo = u"FORNECEDOR_NAO_COOPERADO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbFornecedorNaoCooperado"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Forma Pagamento"_s, .campo = u"FORMA_PAGAMENTO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgFormaPagamento"_s,
         .itens = {u"Depósito Bancário"_s, u"Cheque"_s, u"Dinheiro"_s, u"NPR"_s}, .valores = {u"B"_s, u"C"_s, u"D"_s, u"N"_s},
         .colunas = 4},
        {.rotulo = u"Banco"_s, .campo = u"CODIGO_BANCO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtBanco"_s, .largura = 60, .tamanho = 3,
         .codigo = {.tabela = u"KORVA_FIN.BANCO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_BANCO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(kTag + u" SELECT CODIGO_BANCO \"Código\", NOME \"Nome\" FROM KORVA_FIN.BANCO"_s, 1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"B_Banco"_s, .nomeDescricao = u"lblNomeBanco"_s}},
        {.rotulo = u"Agência"_s, .campo = u"AGENCIA"_s, .nome = u"edtAgencia"_s, .largura = 90, .tamanho = 10},
        {.rotulo = u"Código"_s, .campo = u"CODIGO_AGENCIA"_s, .nome = u"edtCodigoAgencia"_s, .largura = 60, .tamanho = 10,
         .mesmaLinha = true},
        {.rotulo = u"Conta Corrente"_s, .campo = u"CONTA_CORRENTE"_s, .nome = u"edtContaCorrente"_s, .largura = 140, .tamanho = 20},
        {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtContaContabil"_s,
         .largura = 110,
         .codigo = {.busca = [](const QVariant& conta) {
                        // The description is found by CONTA, the number the user sees, because the
                        // field is bound to NUMERO_CONTA and not to the key of the account.
                        return RetornaCampo(u"KORVA_FIS.CONTA_CONTABIL"_s, u"DESCRICAO"_s, u"CONTA"_s, {}, conta).toString();
                    },
                    .pesquisar = [] { return PesquisaCodigo2(kContasUltimoNivel, 1, 2, Operador::Contendo); },
                    .nomeBotao = u"B_ContaContabil"_s, .nomeDescricao = u"lblDescricaoConta"_s}},
        {.rotulo = u"Favorecido"_s, .campo = u"FAVORECIDO"_s, .nome = u"edtFavorecido"_s, .tamanho = 100},
        {.rotulo = u"Matrícula"_s, .campo = u"NUMERO_MATRICULA"_s, .nome = u"edtMatricula"_s, .largura = 110, .tamanho = 20},
        {.rotulo = u"Livro"_s, .campo = u"NUMERO_LIVRO"_s, .nome = u"edtLivro"_s, .largura = 80, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"Número Folha"_s, .campo = u"NUMERO_FOLHA"_s, .nome = u"edtFolha"_s, .largura = 80, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Cota Capital Social"_s, .campo = u"VALOR_COTA_CAPITAL_SOCIAL"_s, .tipo = TipoCampo::Valor,
         .nome = u"edtCotaCapital"_s, .largura = 130},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"mmObservacao"_s},
        {.rotulo = u"Tipo Pessoa"_s, .campo = u"TIPO_PESSOA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoPessoa"_s,
         .itens = {u"Pessoa Jurídica Agropecuária"_s, u"Pessoa Jurídica Cooperativa"_s, u"Pessoa Física"_s,
                   u"Pessoa Jurídica em Geral"_s},
         .valores = {u"A"_s, u"C"_s, u"F"_s, u"J"_s}, .colunas = 2},
    });
    // The bank's and the account's names go into the row as the user picks them.
    CampoCodificado* banco = Campos->codificado(u"edtBanco"_s);
    // Written only while the row is in edit, so a look-up made while just viewing leaves the row
    // alone.
    banco->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "NOME_BANCO").SetAsString(c.Descricao->text());
    };
    // Clearing the code also empties the name, otherwise the row would keep the name of the
    // previous bank.
    banco->AoLimpar = [this](CampoCodificado&) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "NOME_BANCO").Clear();
    };
    CampoCodificado* conta = Campos->codificado(u"edtContaContabil"_s);
    conta->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "DESCRICAO_CONTA_CONTABIL").SetAsString(c.Descricao->text());
    };
    conta->AoLimpar = [this](CampoCodificado&) {
        if (Editando(Q_Papel)) Campo(Q_Papel, "DESCRICAO_CONTA_CONTABIL").Clear();
    };
    // Runs the same refresh when the user leaves the group, in addition to the field's change
    // handler.
    if (auto* g = Campos->get<ui::DBRadioGroup>("rgFormaPagamento"))
        g->OnExit = [this](QObject*) { FormaPagamento(); };
    resize(720, 560);
}

TF_Entidade2_Cooperado::~TF_Entidade2_Cooperado()
{
    // Q_Papel is inherited and outlives this body; it is closed here while the controls held by
    // Campos still exist.
    Q_Papel.Close();
    if (F_Entidade2_Cooperado == this) F_Entidade2_Cooperado = nullptr;
}

void TF_Entidade2_Cooperado::novaLinha(db::DataSet& q, const TEntidade& e)
{
    // A row that already has its key is left as it is, so a second call neither draws another
    // sequence number nor overwrites what was typed.
    if (!Campo(q, "ID_COOPERADO").IsNull()) return;
    Campo(q, "ID_COOPERADO").SetAsFloat(ProximoSequencial(u"Korva_coop.Sq_cooperado"_s));
    Campo(q, "CODIGO_COOPERADO").SetAsInteger(e.CodigoEntidade);
    Campo(q, "TIPO_CARRETO").SetAsString(u"C"_s);
    Campo(q, "FORNECEDOR_NAO_COOPERADO").SetAsString(u"0"_s);
    // A new member starts with "C" (Cheque), so the bank fields start hidden until another form is
    // chosen.
    Campo(q, "FORMA_PAGAMENTO").SetAsString(u"C"_s);
    // Only a partner of type "J" gives "J"; every other type, the foreign "E" included, starts as
    // "F". The user can still pick "A" or "C" on the screen.
    Campo(q, "TIPO_PESSOA").SetAsString(e.TipoPessoa == u"J"_s ? u"J"_s : u"F"_s);
}

void TF_Entidade2_Cooperado::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    db::Query& p = Hub().qryEntidade;
    lblCooperado->SetCaption(Campo(p, "NOME").AsString());
    lblCodigo->SetCaption(Campo(p, "CODIGO_ENTIDADE").AsString());
    // Punctuated however it was typed; a foreign document as it is.
    const QString documento = Campo(p, "CPF_CNPJ").AsString();
    lblCpf->SetCaption(Campo(p, "TIPO_ENTIDADE").AsString() == u"E"_s ? documento : framework::FormataCpfCnpj(documento));
    lblInscricao->SetCaption(Campo(p, "RG_INSCRICAO").AsString());
    // Called by hand because the change handler reacts to changes, while a row just opened needs
    // its bank fields shown or hidden at once.
    FormaPagamento();
    for (const char* n : {"edtBanco", "edtContaContabil"})
        if (CampoCodificado* c = Campos->codificado(QString::fromLatin1(n))) c->Atualiza();
    if (auto* d = Campos->controle(u"edtDataAdmissao"_s); d && d->isEnabled()) d->setFocus();
}

void TF_Entidade2_Cooperado::B_GravaClick(QObject*)
{
    // Takes the focus away first, so that what is typed in the current field reaches the row
    // before it is saved.
    SetActiveControl(nullptr);
    // When the save fails the result is not set and the form stays open with the data.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

void TF_Entidade2_Cooperado::FormaPagamento()
{
    if (!Q_Papel.Active()) return;
    const QString forma = Campo(Q_Papel, "FORMA_PAGAMENTO").AsString();
    // "B" is the bank deposit and "N" is NPR. An empty payment form counts as neither, so it hides
    // the bank fields too.
    const bool banco = forma == u"B"_s || forma == u"N"_s;
    for (const char* n : kBanco) {
        const QString nome = QString::fromLatin1(n);
        if (QWidget* w = Campos->controle(nome)) w->setVisible(banco);
        if (ui::Label* l = Campos->rotulo(nome)) l->setVisible(banco);
        // Only a coded field such as edtBanco has a button and a description to hide; for the
        // plain fields the look-up gives null and this part is skipped.
        if (CampoCodificado* c = Campos->codificado(nome)) {
            c->Botao->setVisible(banco);
            c->Descricao->setVisible(banco);
        }
    }
    // Outside edit the values are hidden but kept: viewing a row with "C" and an old bank account
    // changes nothing in it.
    if (banco || !Editando(Q_Papel)) return;
    // Fields that are already null are passed over, so there is no needless write to the row.
    // NOME_BANCO goes too, as it describes the code being emptied.
    for (const char* c : {"CODIGO_BANCO", "AGENCIA", "CONTA_CORRENTE", "CODIGO_AGENCIA", "NOME_BANCO"})
        if (!Campo(Q_Papel, c).IsNull()) Campo(Q_Papel, c).Clear();
}

void TF_Entidade2_Cooperado::verificaConta()
{
    db::Query c;
    // When several accounts share a number, the order and the limit choose the one with the lowest
    // key.
    c.SQL().SetText(kTag + u" SELECT CODIGO_CONTA_CONTABIL,"
                           " PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) FILHOS\n"
                           "  FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA ORDER BY CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    const QString numero = Campo(Q_Papel, "NUMERO_CONTA").AsString().trimmed();
    bool ok = false;
    // An empty or non-numeric text leaves ok false and the search runs for account 0. For example
    // "1234" looks for 1234, while "12a" looks for 0.
    const qint64 conta = numero.toLongLong(&ok);
    c.ParamByName(u"CONTA"_s).SetAsFloat(ok ? double(conta) : 0.0);
    c.Open();
    // A number that matches no account does not refuse the save: the key is emptied and the row is
    // posted without a ledger account.
    if (c.IsEmpty()) {
        Campo(Q_Papel, "CODIGO_CONTA_CONTABIL").Clear();
        return;
    }
    if (Campo(c, "FILHOS").AsInteger() > 0) {
        ui::Dialogs::MessageDlg(u"A conta contábil não é do último nível !"_s, ui::MsgDlgType::Error, ui::mbOK);
        // The user has already read the reason, and throwing from BeforePost keeps the row from
        // being posted with a parent account.
        throw platform::Abort();
    }
    Campo(Q_Papel, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
}

void RegistraCooperado() { RegistraPapel(9, AbreFormulario<TF_Entidade2_Cooperado>()); }

} // namespace korva::partners
