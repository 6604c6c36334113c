// The customer's attached files: the list "Anexos" opened from "Dados
// pessoais", each row a comment and a stored file, edited in its detail.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Lists a customer's attachments and edits each one in a detail dialog that shares the list's
// dataset. The comment goes through that dataset and its cached updates, while the file's bytes
// and name are written by a separate UPDATE that needs the row to be stored already. The list
// loads no bytes: opening an attachment fetches them by key and hands them over as a temporary
// file. When the detail closes, the list is read again and returns to the same row.
TF_Entidade2_Cliente_Anexo* F_Entidade2_Cliente_Anexo = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;

} // namespace

// ---- the button on "Dados pessoais" ------------------------------------------------------------

QWidget* CriaBotaoAnexos(TF_Entidade2_Cliente& cliente)
{
    auto* b = Botao(cliente.tsDadosPessoais, u"btnAnexarArquivo"_s, u"&Anexar Arquivo"_s, u"localiza"_s, 120);
    // The list is created for each click, shown modally and freed when the handler ends; the
    // customer form is captured by reference and must outlive the button.
    b->OnClick = [&cliente](QObject*) {
        auto* lista = ui::Form::Create<TF_Entidade2_Cliente_Anexo>(cliente);
        ui::FreeAtExit libera(lista);
        lista->ShowModal();
    };
    // The page's layout has to be a QVBoxLayout: the cast gives null for another kind, and the row
    // is inserted through this pointer.
    auto* v = qobject_cast<QVBoxLayout*>(cliente.tsDadosPessoais->layout());
    auto* h = new QHBoxLayout;
    h->addWidget(b);
    h->addStretch(1);
    // Above the owners' list, the page's last piece.
    v->insertLayout(v->count() - 1, h);
    return b;
}

// ---- the list ------------------------------------------------------------------------------------

TF_Entidade2_Cliente_Anexo::TF_Entidade2_Cliente_Anexo(TF_Entidade2_Cliente& cliente) : TF_EntryGrid5(&cliente), c_(cliente)
{
    setObjectName(u"F_Entidade2_Cliente_Anexo"_s);
    SetCaption(u"Anexos"_s);
    F_Entidade2_Cliente_Anexo = this;
    auto& q = MainTableQuery;
    // The stored bytes are read only to open them.
    q.SQL().SetText(kTag + u" SELECT * FROM(\n"
                           "SELECT A.ID_ANEXO, A.CODIGO_CLIENTE, A.OBSERVACAO, A.NOME_ANEXO, A.DATA, A.USUARIO\n"
                           "  FROM KORVA_FIN.ANEXO_CLIENTE A WHERE A.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                           ") X ORDER BY ID_ANEXO"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&UPD_MainTable);
    // NOME_ANEXO is in neither the insert nor the update. The detail stores it along with the
    // bytes in its own statement, so setting the field in this dataset changes only what is shown.
    UPD_MainTable.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_FIN.ANEXO_CLIENTE (ID_ANEXO, CODIGO_CLIENTE, OBSERVACAO)\n"
                                             "VALUES (:ID_ANEXO, :CODIGO_CLIENTE, :OBSERVACAO)"_s);
    UPD_MainTable.ModifySQL().SetText(kTag + u" UPDATE KORVA_FIN.ANEXO_CLIENTE SET ID_ANEXO = :ID_ANEXO, CODIGO_CLIENTE = :CODIGO_CLIENTE,"
                                             " OBSERVACAO = :OBSERVACAO\n WHERE ID_ANEXO = :OLD_ID_ANEXO"_s);
    UPD_MainTable.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_FIN.ANEXO_CLIENTE WHERE ID_ANEXO = :OLD_ID_ANEXO"_s);
    // The key is drawn when the row is appended, so the detail already knows it when it later
    // stores a file for that row.
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_ANEXO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_ANEXO_CLIENTE"_s));
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
    };
    MainTable = &q;

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_MainTable);
    DBGrid1->SetReadOnly(true);
    {
        ui::GridColumn comentario{u"OBSERVACAO"_s, u"Comentário"_s, 260};
        comentario.Stretch = true;
        DBGrid1->SetColumns({{u"DATA"_s, u"Data"_s, 150}, {u"USUARIO"_s, u"Usuário"_s, 100}, {u"NOME_ANEXO"_s, u"Anexo"_s, 200},
                             comentario});
    }
    // A double click edits only while the change button is enabled, so it follows the same
    // restriction.
    DBGrid1->OnDblClick = [this](QObject* s) {
        if (B_Altera->isEnabled()) B_AlteraClick(s);
    };
    Grid = DBGrid1;
    ClientLayout()->addWidget(DBGrid1, 1);
    B_Abrir = ToolBar1->AddButton(u"B_Abrir"_s, u"&Abrir"_s, u"Abrir o arquivo anexado"_s, u"localiza"_s);
    B_Abrir->OnClick = [this](QObject*) { AbreAnexo(); };
    resize(760, 420);
}

TF_Entidade2_Cliente_Anexo::~TF_Entidade2_Cliente_Anexo()
{
    // Closes the query while its update object still exists, before the members are destroyed.
    MainTableQuery.Close();
    if (F_Entidade2_Cliente_Anexo == this) F_Entidade2_Cliente_Anexo = nullptr;
}

void TF_Entidade2_Cliente_Anexo::FormShow()
{
    // The parameter is set on a closed query and before the base class goes on with the show step,
    // so the list belongs to the customer now on the form.
    MainTableQuery.Close();
    MainTableQuery.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
    TF_EntryGrid5::FormShow();
}

// Opens the detail on the list's dataset: 0 adds, 1 changes and any other value deletes. The
// buttons are refreshed afterwards because the list may have gained or lost its only row.
void TF_Entidade2_Cliente_Anexo::detalhe(int acao)
{
    auto* d = ui::Form::Create<TF_Entidade2_Cliente_Anexo_Detalhe>(*this);
    ui::FreeAtExit libera(d);
    if (acao == 0) d->NovoRegistro(MainTableQuery);
    else if (acao == 1) d->AlteraRegistro(MainTableQuery);
    else d->ExcluiRegistro(MainTableQuery, true);
    Ativa_Desativa_Botoes();
    SetActiveControl(nullptr);
}

void TF_Entidade2_Cliente_Anexo::B_NovoClick(QObject*) { detalhe(0); }
void TF_Entidade2_Cliente_Anexo::B_AlteraClick(QObject*)
{
    if (!MainTableQuery.IsEmpty()) detalhe(1);
}
void TF_Entidade2_Cliente_Anexo::B_ExcluiClick(QObject*)
{
    if (!MainTableQuery.IsEmpty()) detalhe(2);
}

// Reads the list again from the database and goes back to the row that was current. An empty list
// has no key to remember, so the search is skipped.
void TF_Entidade2_Cliente_Anexo::Reabre()
{
    const QVariant id = MainTableQuery.IsEmpty() ? QVariant() : Valor(MainTableQuery, "ID_ANEXO");
    MainTableQuery.Close();
    MainTableQuery.Open();
    if (!Vazio(id)) MainTableQuery.Locate(u"ID_ANEXO"_s, id);
    Ativa_Desativa_Botoes();
}

void TF_Entidade2_Cliente_Anexo::AbreAnexo()
{
    if (!MainTableQuery.Active() || MainTableQuery.IsEmpty()) return;
    // The list's query leaves the bytes out, so they are fetched here for the one row being
    // opened.
    db::Query a;
    a.SQL().SetText(kTag + u" SELECT NOME_ANEXO, ANEXO FROM KORVA_FIN.ANEXO_CLIENTE WHERE ID_ANEXO = :ID_ANEXO"_s);
    a.ParamByName(u"ID_ANEXO"_s).SetValue(Valor(MainTableQuery, "ID_ANEXO"));
    a.Open();
    // A row can hold a comment alone; a blank name is taken to mean that no file was attached. The
    // same message covers a row that has since been deleted.
    if (a.IsEmpty() || Campo(a, "NOME_ANEXO").AsString().trimmed().isEmpty()) {
        ui::Dialogs::MessageDlg(u"Não há aquivo em anexo! Verifique."_s, ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    UltimaCopia = AbreArquivoTemporario(Campo(a, "ANEXO").AsBytes(), Campo(a, "NOME_ANEXO").AsString());
}

// ---- the detail --------------------------------------------------------------------------------

TF_Entidade2_Cliente_Anexo_Detalhe::TF_Entidade2_Cliente_Anexo_Detalhe(TF_Entidade2_Cliente_Anexo& lista)
    : TF_DetailGrid5(&lista), lista_(lista)
{
    setObjectName(u"F_Entidade2_Cliente_Anexo_Detalhe"_s);
    SetCaption(u"Detalhe Anexo"_s);
    auto* g = new ui::GroupBox(u"Comentário"_s, Client());
    auto* gv = new QVBoxLayout(g);
    Observacao = Liga(new ui::DBMemo(g), &lista.DS_MainTable, "OBSERVACAO", "DBMemo1");
    // Tab moves on to the next control instead of going into the comment as a character.
    Observacao->setTabChangesFocus(true);
    // Up to 80 characters, as the column keeps them.
    QObject::connect(Observacao, &QPlainTextEdit::textChanged, Observacao, [m = Observacao] {
        const QString t = m->toPlainText();
        // Setting the text fires this signal again. A pasted text of 95 characters is cut to 80,
        // and the nested call sees 80 and returns here, which ends the recursion.
        if (t.size() <= 80) return;
        m->setPlainText(t.left(80));
        // Replacing the text sends the cursor to the start, so it is put back at the end for
        // typing to continue.
        m->moveCursor(QTextCursor::End);
    });
    gv->addWidget(Observacao);
    ClientLayout()->addWidget(g, 1);
    auto* h = new QHBoxLayout;
    NomeAnexo = Liga(new ui::DBEdit(Client()), &lista.DS_MainTable, "NOME_ANEXO", "DBEdit1");
    // The name is only displayed; it changes through the button, together with the file's bytes.
    NomeAnexo->SetReadOnly(true);
    ui::SetColor(NomeAnexo, ui::clMenu());
    btnArquivo = Botao(Client(), u"btnArquivo"_s, u"&Anexar Arquivo"_s, u"localiza"_s, 120);
    btnArquivo->OnClick = [this](QObject*) { btnArquivoClick(); };
    h->addWidget(Rotulo(Client(), u"Arquivo"_s, NomeAnexo));
    h->addWidget(NomeAnexo, 1);
    h->addWidget(btnArquivo);
    ClientLayout()->addLayout(h);
    FirstTabField = Observacao;
    resize(520, 260);
}

// Saves the row, asks for a file, and stores its bytes and name by key. The record's name is set
// at the end so that the dialog shows the result.
void TF_Entidade2_Cliente_Anexo_Detalhe::btnArquivoClick()
{
    auto& q = lista_.MainTableQuery;
    // The comment is stored (and the row exists) before the file is asked for.
    Grava();
    const QString arquivo =
        ui::Dialogs::OpenFileName(u"Anexar Arquivo"_s, FiltroArquivos(u"(*.txt)|*.txt|(*.pdf)|*.pdf|(*.doc)|*.doc|(*.xls)|*.xls"_s));
    QString nome;
    if (!arquivo.isEmpty()) {
        QFile f(arquivo);
        // Throws before the UPDATE is built, so a file that cannot be read leaves the stored
        // attachment as it was.
        if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"O arquivo não foi encontrado!"_s, arquivo);
        nome = NomeArmazenado(arquivo);
        db::Query u;
        // Bytes and name go in one statement, so a stored name cannot end up beside another file's
        // content.
        u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.ANEXO_CLIENTE SET ANEXO = :ANEXO, NOME_ANEXO = :NOME_ANEXO WHERE ID_ANEXO = :ID_ANEXO"_s);
        u.ParamByName(u"ANEXO"_s).SetAsBlob(f.readAll());
        u.ParamByName(u"NOME_ANEXO"_s).SetAsString(nome);
        u.ParamByName(u"ID_ANEXO"_s).SetValue(Valor(q, "ID_ANEXO"));
        ExecutaEmTransacao(q.database(), [&u] { u.ExecSQL(); });
    }
    // The save above may have taken the record out of edit, and a field can be set only while
    // editing.
    if (!Editando(q)) q.Edit();
    if (nome.isEmpty()) Campo(q, "NOME_ANEXO").Clear();
    else Campo(q, "NOME_ANEXO").SetAsString(nome);
}

void TF_Entidade2_Cliente_Anexo_Detalhe::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid5::FormClose(action);
    // The base class can refuse the close by setting None; the dialog then stays open on its
    // record, and reopening the dataset would take that record away.
    if (action == ui::CloseAction::None) return;
    // The list shows the stored name.
    lista_.Reabre();
}

} // namespace korva::partners
