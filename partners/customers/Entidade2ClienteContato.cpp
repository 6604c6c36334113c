// The customer form's contacts and commercial sections: two lists edited in
// their grids, each posted row written at once into the partner's open
// transaction.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

const QString kTag = u"/* PRG #4358 */"_s;

// Both lists cache their updates, so a Post or Delete by itself stays in memory. This applies the
// pending rows of one query through the database that query belongs to, and is therefore needed
// after each of them.
void gravaJa(db::Query& q)
{
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
}

// The list's delete after its question, written at once.
void excluiJa(db::Query& q)
{
    // Cancel comes before the emptiness test: an unposted new row goes away with it, and if it was
    // the only one there is nothing left to delete.
    if (Editando(q)) q.Cancel();
    if (!q.Active() || q.IsEmpty()) return;
    q.Delete();
    // AfterPost does not run for a delete, so the write is called here by hand.
    gravaJa(q);
}

QVariant descricaoTabela(const QVariant& numero)
{
    if (Vazio(numero)) return {};
    // The number is looked up within the connected company, since another company may use the same
    // number. The company's code goes into the condition as a whole number: 3.0 becomes
    // "CODIGO_EMPRESA = 3".
    return RetornaCampo(u"KORVA_VEN.TABELA_PRECO"_s, u"DESCRICAO"_s, u"NUMERO_TABELA"_s,
                        u"CODIGO_EMPRESA = "_s + QString::number(qint64(EmpresaAtual().toDouble())), numero.toString().trimmed());
}

} // namespace

// Builds both sheets with their queries, handlers and grids but loads neither list: Abre does that
// for the customer's current code. In both lists a posted row passes through BeforePost, which
// checks it, and then AfterPost, which writes it.
ContatosCliente::ContatosCliente(TF_Entidade2_Cliente& cliente)
    : dsContatoCliente(&qryContatoCliente), DS_Secao(&Q_Secao), c_(cliente)
{
    criaContatos();
    criaSecoes();
    Informacoes = std::make_unique<InformacoesCliente>(c_, [this] { return c_.gravaClienteAntes(); });
}

// The body runs before the members are destroyed, so Informacoes, which calls back into this
// object, is released while the queries and c_ are still there.
ContatosCliente::~ContatosCliente()
{
    Informacoes.reset();
    Q_Secao.Close();
    qryContatoCliente.Close();
}

void ContatosCliente::Abre()
{
    // A customer without a code yet counts as null, not zero. In SQL nothing equals NULL, so both
    // lists open empty for a new customer.
    const QVariant codigo = c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant();
    for (auto [q, p] : {std::pair{&qryContatoCliente, u"CLIENTE"_s}, {&Q_Secao, u"codigo_cliente"_s}}) {
        // A row still in edit is given up, not posted, so a reload neither stops at the required
        // cells nor writes a half-typed row.
        if (Editando(*q)) q->Cancel();
        q->Close();
        q->ParamByName(p).SetValue(codigo);
        q->Open();
    }
    Informacoes->Abre();
}

bool ContatosCliente::adicionaPermitido()
{
    // A new customer row that could not be stored takes no list rows.
    if (!c_.gravaClienteAntes()) return false;
    // A code given while storing shows up as a difference: the lists were opened with null, the
    // row now holds, say, 812, so both are reloaded for 812. Comparing the contacts' parameter is
    // enough, because Abre sets both lists together.
    if (qryContatoCliente.ParamByName(u"CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
    return true;
}

// ---- contacts ----------------------------------------------------------------------------------

void ContatosCliente::criaContatos()
{
    tsContatos = c_.PageControl1->AddSheet(u"tsContatos"_s, u"Contatos"_s);
    auto& q = qryContatoCliente;
    q.SQL().SetText(u"SELECT * FROM KORVA_FIN.CLIENTE_CONTATO WHERE CODIGO_CLIENTE = :CLIENTE ORDER BY ID_CLIENTE_CONTATO"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&updtContatoCliente);
    updtContatoCliente.InsertSQL().SetText(
        u"INSERT INTO KORVA_FIN.CLIENTE_CONTATO (ID_CLIENTE_CONTATO, CODIGO_CLIENTE, NOME, TELEFONE, E_MAIL, DATA_ANIVERSARIO)\n"
        "VALUES (:ID_CLIENTE_CONTATO, :CODIGO_CLIENTE, :NOME, :TELEFONE, :E_MAIL, :DATA_ANIVERSARIO)"_s);
    updtContatoCliente.ModifySQL().SetText(
        u"UPDATE KORVA_FIN.CLIENTE_CONTATO SET NOME = :NOME, TELEFONE = :TELEFONE, E_MAIL = :E_MAIL,"
        " DATA_ANIVERSARIO = :DATA_ANIVERSARIO\n WHERE ID_CLIENTE_CONTATO = :ID_CLIENTE_CONTATO"_s);
    updtContatoCliente.DeleteSQL().SetText(
        u"DELETE FROM KORVA_FIN.CLIENTE_CONTATO WHERE ID_CLIENTE_CONTATO = :OLD_ID_CLIENTE_CONTATO"_s);
    // Captured by copy in the handlers below, which outlive this method; a reference would dangle.
    auto vazio = [](const db::DataSet& d, const char* c) { return Vazio(Valor(d, c)); };
    // No second blank row.
    q.BeforeInsert = [vazio](db::DataSet& d) {
        // An empty list passes, as there is no current row to look at. The e-mail is not counted:
        // a row holding only an e-mail still stops a second insert.
        if (!d.IsEmpty() && vazio(d, "NOME") && vazio(d, "DATA_ANIVERSARIO") && vazio(d, "TELEFONE")) throw platform::Abort();
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        // The key is drawn as soon as the row is started, not at the post, so a cancelled row
        // leaves a gap in the numbers.
        Campo(d, "ID_CLIENTE_CONTATO").SetAsFloat(ProximoSequencial(u"korva_fin.sq_cliente_contato"_s));
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
    };
    // The required cells: the post waits without a word.
    q.BeforePost = [vazio](db::DataSet& d) {
        // One blank cell is enough to refuse, while BeforeInsert needs all three blank. With a
        // name and a telephone but no birthday the post is aborted, AfterPost is not reached and
        // the row stays in edit.
        if (vazio(d, "NOME") || vazio(d, "DATA_ANIVERSARIO") || vazio(d, "TELEFONE")) throw platform::Abort();
    };
    // Every posted contact is written at once, however it was posted.
    q.AfterPost = [this](db::DataSet&) { gravaJa(qryContatoCliente); };

    auto* h = new QHBoxLayout(tsContatos);
    DBGrid16 = new ui::DBGrid(tsContatos);
    DBGrid16->setObjectName(u"DBGrid16"_s);
    DBGrid16->SetDataSource(&dsContatoCliente);
    {
        ui::GridColumn email{u"E_MAIL"_s, u"E-Mail"_s, 220};
        email.Stretch = true;
        DBGrid16->SetColumns({{u"NOME"_s, u"Contato"_s, 240}, {u"DATA_ANIVERSARIO"_s, u"Data Aniversário"_s, 110},
                              {u"TELEFONE"_s, u"Telefone"_s, 120}, email});
    }
    h->addWidget(DBGrid16, 1);
    Contatos = new ListaDependente(tsContatos, DBGrid16, q, {.sufixo = u"_contato"_s, .sufixoMenu = u"16"_s,
                                                             .atalhoExclui = u"Ctrl+Del"_s, .pergunta = u"Deseja excluir o registro ?"_s});
    Contatos->Adiciona->setObjectName(u"SpeedButton27"_s);
    Contatos->Modifica->setObjectName(u"SpeedButton28"_s);
    Contatos->Exclui->setObjectName(u"SpeedButton29"_s);
    Contatos->GravaPai = [this] { return adicionaPermitido(); };
    Contatos->AbreRegistro = [this](bool novo) {
        auto& l = qryContatoCliente;
        if (novo) {
            // Post comes before Append: an incomplete row makes BeforePost abort, and the
            // exception leaves before a new row is started.
            if (Editando(l)) l.Post();
            l.Append();
        } else if (l.State() == db::DataSetState::Browse) {
            l.Edit();
        }
        DBGrid16->setFocus(Qt::OtherFocusReason);
        DBGrid16->SetSelectedIndex(0);
    };
    Contatos->ExcluiRegistro = [](db::Query& l) { excluiJa(l); };
    h->addLayout(Contatos->botoes());
}

// ---- sections ----------------------------------------------------------------------------------

void ContatosCliente::criaSecoes()
{
    tsSecoes = c_.PageControl1->AddSheet(u"tsSecoes"_s, u"Seções"_s);
    auto& q = Q_Secao;
    // DESCRICAO_SECAO, NUMERO_TABELA and DESCRICAO_TABELA come from the joined tables and serve
    // the grid; none of the write statements names them. The user types the table's number, but
    // the row stores SEQUENCIAL_TABELA_PRECO, which BeforePost finds.
    q.SQL().SetText(kTag + u" SELECT S.ID_SECAO_COMERCIAL_CLIENTE, S.ID_SECAO_COMERCIAL, S.CODIGO_CLIENTE, S.SEQUENCIAL_TABELA_PRECO,\n"
                           "       SC.DESCRICAO DESCRICAO_SECAO, TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA\n"
                           "  FROM KORVA_VEN.SECAO_COMERCIAL_CLIENTE S\n"
                           "  JOIN KORVA_VEN.SECAO_COMERCIAL SC ON SC.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL\n"
                           "  JOIN KORVA_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = S.SEQUENCIAL_TABELA_PRECO\n"
                           " WHERE S.CODIGO_CLIENTE = :codigo_cliente\n"
                           " ORDER BY S.ID_SECAO_COMERCIAL_CLIENTE"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_Secao);
    Upd_Secao.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_VEN.SECAO_COMERCIAL_CLIENTE (ID_SECAO_COMERCIAL_CLIENTE, ID_SECAO_COMERCIAL, CODIGO_CLIENTE,"
               " SEQUENCIAL_TABELA_PRECO)\nVALUES (:ID_SECAO_COMERCIAL_CLIENTE, :ID_SECAO_COMERCIAL, :CODIGO_CLIENTE,"
               " :SEQUENCIAL_TABELA_PRECO)"_s);
    Upd_Secao.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.SECAO_COMERCIAL_CLIENTE SET ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL,"
                                         " SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n"
                                         " WHERE ID_SECAO_COMERCIAL_CLIENTE = :OLD_ID_SECAO_COMERCIAL_CLIENTE"_s);
    Upd_Secao.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_VEN.SECAO_COMERCIAL_CLIENTE WHERE ID_SECAO_COMERCIAL_CLIENTE = :OLD_ID_SECAO_COMERCIAL_CLIENTE"_s);
    q.BeforeInsert = [](db::DataSet& d) {
        if (!d.IsEmpty() && Vazio(Valor(d, "ID_SECAO_COMERCIAL")) && Vazio(Valor(d, "NUMERO_TABELA"))) throw platform::Abort();
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_SECAO_COMERCIAL_CLIENTE").SetAsFloat(ProximoSequencial(u"korva_ven.sq_secao_comercial_cliente"_s));
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
    };
    // Turns the typed number into the key that is stored. For number 12 and company 3 it reads the
    // SEQUENCIAL_TABELA_PRECO of that pair, say 845, and 845 is what goes into the row.
    q.BeforePost = [](db::DataSet& d) {
        if (Vazio(Valor(d, "ID_SECAO_COMERCIAL")) || Vazio(Valor(d, "NUMERO_TABELA"))) throw platform::Abort();
        const QVariant tabela = RetornaCampo(u"KORVA_VEN.TABELA_PRECO"_s, u"SEQUENCIAL_TABELA_PRECO"_s, u"NUMERO_TABELA"_s,
                                             u"CODIGO_EMPRESA = "_s + QString::number(qint64(EmpresaAtual().toDouble())),
                                             Campo(d, "NUMERO_TABELA").AsString().trimmed());
        // Stored without it, the row would vanish from the list (its price table is an inner join).
        if (Vazio(tabela)) {
            // Blank cells are refused above without a word, but here the user did type a number,
            // so the refusal is explained before the abort.
            ui::Dialogs::MessageDlg(u"Tabela de preço não cadastrada para a empresa conectada!"_s, ui::MsgDlgType::Warning, ui::mbOK);
            throw platform::Abort();
        }
        Campo(d, "SEQUENCIAL_TABELA_PRECO").SetValue(tabela);
    };
    q.AfterPost = [this](db::DataSet&) { gravaJa(Q_Secao); };

    auto* v = new QVBoxLayout(tsSecoes);
    auto* h = new QHBoxLayout;
    v->addLayout(h, 1);
    DBGrid17 = new ui::DBGrid(tsSecoes);
    DBGrid17->setObjectName(u"DBGrid17"_s);
    DBGrid17->SetDataSource(&DS_Secao);
    {
        // The order matters: pesquisaSecao and saidaColunaSecao go by these positions, 0 for the
        // section, 2 for the price table and 3 for the last column. Moving or adding a column
        // means changing them too.
        QList<ui::GridColumn> colunas{{u"ID_SECAO_COMERCIAL"_s, u"Seção"_s, 70}, {u"DESCRICAO_SECAO"_s, u"Descrição"_s, 220},
                                      {u"NUMERO_TABELA"_s, u"Tabela Preço"_s, 90}, {u"DESCRICAO_TABELA"_s, u"Descrição"_s, 220}};
        colunas[0].SearchButton = colunas[2].SearchButton = true;
        colunas[1].ReadOnly = colunas[3].ReadOnly = true;
        colunas[3].Stretch = true;
        DBGrid17->SetColumns(colunas);
    }
    DBGrid17->OnTitleClick = [](ui::DBGrid& grade, int coluna) { AlternaOrdenacaoGrid(grade, coluna); };
    DBGrid17->OnSearch = [this](ui::DBGrid&, int coluna) { pesquisaSecao(coluna); };
    DBGrid17->OnColExit = [this](ui::DBGrid&, int coluna) { saidaColunaSecao(coluna); };
    h->addWidget(DBGrid17, 1);
    Secoes = new ListaDependente(tsSecoes, DBGrid17, q, {.sufixo = u"_secao"_s, .sufixoMenu = u"17"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                                         .pergunta = u"Deseja excluir o registro ?"_s});
    Secoes->Adiciona->setObjectName(u"b_add_secao"_s);
    Secoes->Exclui->setObjectName(u"b_del_secao"_s);
    // Sections are changed by typing in the grid, so the modify button and menu item are hidden,
    // and AbreRegistro ignores a call that is not for a new row.
    Secoes->Modifica->setVisible(false);
    Secoes->Modifica1->setVisible(false);
    Secoes->GravaPai = [this] { return adicionaPermitido(); };
    Secoes->AbreRegistro = [this](bool novo) {
        if (!novo) return;
        if (Editando(Q_Secao)) Q_Secao.Post();
        Q_Secao.Append();
        DBGrid17->setFocus(Qt::OtherFocusReason);
        DBGrid17->SetSelectedIndex(0);
    };
    Secoes->ExcluiRegistro = [](db::Query& l) { excluiJa(l); };
    h->addLayout(Secoes->botoes());
    auto* rodape = new ui::Label(u" <F3> - Pesquisa Seção e Tabela de Preço"_s, tsSecoes);
    rodape->setObjectName(u"pnlSecaoRodape"_s);
    v->addWidget(rodape);
}

void ContatosCliente::pesquisaSecao(int coluna)
{
    auto& q = Q_Secao;
    if (!q.Active() || (coluna != 0 && coluna != 2)) return;
    if (coluna == 0) {
        const QVariant v = PesquisaCodigo5(kTag + u" SELECT DESCRICAO \"Descrição\", ID_SECAO_COMERCIAL \"Código\""
                                                  " FROM KORVA_VEN.SECAO_COMERCIAL"_s,
                                           2, 1, Operador::Iniciado);
        if (Vazio(v)) return;
        if (!Editando(q)) q.Edit();
        Campo(q, "ID_SECAO_COMERCIAL").SetValue(v);
        // The joined description is read only when the list is opened, so it is fetched here to
        // show at once beside the new code. The row itself waits for its post.
        Campo(q, "DESCRICAO_SECAO").SetValue(
            RetornaCampo(u"KORVA_VEN.SECAO_COMERCIAL"_s, u"DESCRICAO"_s, u"ID_SECAO_COMERCIAL"_s, {}, v));
        return;
    }
    // Every company's tables are offered; the description is the connected company's.
    const QVariant v = PesquisaCodigo5(kTag + u" SELECT DISTINCT DESCRICAO \"Descrição\", NUMERO_TABELA \"Número\""
                                              " FROM KORVA_VEN.TABELA_PRECO"_s,
                                       2, 1, Operador::Iniciado);
    if (Vazio(v)) return;
    if (!Editando(q)) q.Edit();
    Campo(q, "NUMERO_TABELA").SetValue(v);
    // Blank when the connected company has no such table: a number 7 known only to another company
    // can be picked, but BeforePost will refuse it.
    Campo(q, "DESCRICAO_TABELA").SetValue(descricaoTabela(v));
}

void ContatosCliente::saidaColunaSecao(int coluna)
{
    auto& q = Q_Secao;
    if (!q.Active()) return;
    // Moving through the cells of a browsed row must not alter it, so the descriptions are renewed
    // only in edit.
    if (Editando(q)) {
        if (coluna == 0)
            Campo(q, "DESCRICAO_SECAO").SetValue(
                Vazio(Valor(q, "ID_SECAO_COMERCIAL"))
                    ? QVariant()
                    : RetornaCampo(u"KORVA_VEN.SECAO_COMERCIAL"_s, u"DESCRICAO"_s, u"ID_SECAO_COMERCIAL"_s, {},
                                   Campo(q, "ID_SECAO_COMERCIAL").AsFloat()));
        if (coluna == 2) Campo(q, "DESCRICAO_TABELA").SetValue(descricaoTabela(Valor(q, "NUMERO_TABELA")));
    }
    if (coluna != 3) return;
    // Past the last column: a browsed row starts the next one, a complete row in edit is posted.
    DBGrid17->SetSelectedIndex(0);
    if (q.State() == db::DataSetState::Browse) {
        // Append runs BeforeInsert, so a blank row does not get a second one below it.
        q.Append();
    } else if (Editando(q) && !Vazio(Valor(q, "ID_SECAO_COMERCIAL")) && !Vazio(Valor(q, "NUMERO_TABELA"))) {
        // Posting a complete row finds its table's key and writes it. A row lacking either code
        // stays in edit, with the cursor back on the section.
        q.Post();
    }
}

} // namespace korva::partners
