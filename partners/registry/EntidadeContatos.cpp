// The partner's phones and e-mails: two lists written at once inside the
// hub's transaction, and the billing e-mail a customer must have.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;
using framework::Editando;

namespace {

// One table feeds three places: the CASE that shows the name, the grid's pick list and the reverse
// look-up in BeforePost. The names must stay distinct, because the reverse look-up goes from name
// to code and keeps the last match.
const std::pair<QString, QString> kTiposTelefone[] = {
    {u"PR"_s, u"Principal"_s}, {u"CO"_s, u"Comercial"_s}, {u"RS"_s, u"Residencial"_s}, {u"CE"_s, u"Celular"_s},
    {u"OU"_s, u"Outros"_s},    {u"RC"_s, u"Recado"_s},    {u"FX"_s, u"Fax"_s}};

// Joins the table into one expression, beginning "CASE T.TIPO_TELEFONE WHEN 'PR' THEN 'Principal'
// WHEN 'CO' THEN 'Comercial'". The alias T must exist in the query that uses it. There is no ELSE,
// so a stored code outside the table shows a null description. Names go in unescaped, so one with
// an apostrophe would break the statement.
QString decodeTipos()
{
    QStringList partes;
    for (const auto& [codigo, nome] : kTiposTelefone) partes << u"WHEN '%1' THEN '%2'"_s.arg(codigo, nome);
    return u"CASE T.TIPO_TELEFONE "_s + partes.join(u" "_s) + u" END"_s;
}

} // namespace

// The user edits the type by its name, in DESCRICAO_TIPO, while the table stores the code;
// BeforePost translates one into the other. TS_Telefones must exist already, so monta calls this
// after adding the sheets.
void TF_Entidade2_Detalhe::montaTelefones()
{
    // The cast to 11 characters fits the longest name in the table, "Residencial", exactly. A
    // longer name needs a wider cast here, or its text would no longer match the table when the
    // row is posted.
    qryTelefone.SQL().SetText(u"SELECT T.*, CAST("_s + decodeTipos() +
                              u" AS VARCHAR(11)) DESCRICAO_TIPO\n"
                              "  FROM KORVA_VEN.TELEFONE_ENTIDADE T\n"
                              " WHERE T.ID_ENTIDADE = :ID_ENTIDADE\n"
                              " ORDER BY T.ID_TELEFONE_ENTIDADE"_s);
    usqlTelefone.InsertSQL().SetText(u"INSERT INTO KORVA_VEN.TELEFONE_ENTIDADE (ID_TELEFONE_ENTIDADE, ID_ENTIDADE, TIPO_TELEFONE,"
                                     " DDI, DDD, NUMERO_TELEFONE)\n"
                                     "VALUES (:ID_TELEFONE_ENTIDADE, :ID_ENTIDADE, :TIPO_TELEFONE, :DDI, :DDD, :NUMERO_TELEFONE)"_s);
    // The :OLD_ parameter carries the key as it was read, so the statement finds its row by the
    // stored value. DESCRICAO_TIPO is left out of the writes because the SELECT computes it.
    usqlTelefone.ModifySQL().SetText(u"UPDATE KORVA_VEN.TELEFONE_ENTIDADE SET TIPO_TELEFONE = :TIPO_TELEFONE, DDI = :DDI,"
                                     " DDD = :DDD, NUMERO_TELEFONE = :NUMERO_TELEFONE\n"
                                     " WHERE ID_TELEFONE_ENTIDADE = :OLD_ID_TELEFONE_ENTIDADE"_s);
    usqlTelefone.DeleteSQL().SetText(u"DELETE FROM KORVA_VEN.TELEFONE_ENTIDADE WHERE ID_TELEFONE_ENTIDADE = :OLD_ID_TELEFONE_ENTIDADE"_s);
    qryTelefone.SetCachedUpdates(true);
    qryTelefone.SetUpdateObject(&usqlTelefone);
    // A new row takes its key from the sequence and its partner from the hub's current row, so the
    // hub must already be on the right partner when a phone is appended.
    qryTelefone.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_TELEFONE_ENTIDADE").SetAsFloat(framework::ProximoSequencial(u"KORVA_VEN.SQ_TELEFONE_ENTIDADE"_s));
        Campo(q, "ID_ENTIDADE").SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
    };
    // The partner is saved before the phone, since the phone row refers to it. If that save is
    // refused, Abort stops the post and the row stays in edit.
    qryTelefone.BeforePost = [this](db::DataSet& q) {
        if (!SalvaPrimeiro()) throw platform::Abort();
        // Upper and lower case are ignored: "celular" typed by hand gives CE. An empty or unknown
        // name leaves the code empty and is refused. The lines after the refusal count on recusa
        // not returning, otherwise an empty code would be stored.
        const QString nome = Campo(q, "DESCRICAO_TIPO").AsString();
        QString codigo;
        for (const auto& [c, n] : kTiposTelefone)
            if (n.compare(nome, Qt::CaseInsensitive) == 0) codigo = c;
        if (codigo.isEmpty()) recusa(u"Tipo de Telefone inválido!"_s, GridTelefone);
        Campo(q, "TIPO_TELEFONE").SetAsString(codigo);
        // Repeats the check the grid makes on the cell, so a number that reaches the post without
        // passing through cell validation is covered too.
        ValidaDigitosTelefone(*this, 1, Campo(q, "NUMERO_TELEFONE").AsString(), u"T"_s);
    };
    // With cached updates on, a post or delete would otherwise stay in the dataset's memory.
    // Handing the dataset over here sends each change as soon as it is made.
    qryTelefone.AfterPost = [](db::DataSet& q) { framework::AplicaPendentes(q); };
    qryTelefone.AfterDelete = [](db::DataSet& q) { framework::AplicaPendentes(q); };

    auto* pagina = new QHBoxLayout(TS_Telefones);
    GridTelefone = new ui::DBGrid(TS_Telefones);
    GridTelefone->setObjectName(u"GridTelefone"_s);
    GridTelefone->SetDataSource(&dsTelefone);
    // The choices come from the same table that BeforePost searches, so a picked name will find
    // its code.
    ui::GridColumn tipo{u"DESCRICAO_TIPO"_s, u"Tipo"_s, 120};
    for (const auto& [codigo, nome] : kTiposTelefone) tipo.PickList << nome;
    GridTelefone->SetColumns({tipo, {u"DDI"_s, u"DDI"_s, 50}, {u"DDD"_s, u"DDD"_s, 50}, {u"NUMERO_TELEFONE"_s, u"Número"_s, 140}});
    // The number is checked as it is typed, before the row is posted.
    GridTelefone->OnValidate = [this](ui::DBGrid& g, int coluna, const QVariant& valor) {
        // The index counts visible columns, so the field name is compared instead of a fixed
        // position; the test survives a change in the column list.
        if (g.VisibleColumn(coluna)->FieldName == u"NUMERO_TELEFONE"_s)
            ValidaDigitosTelefone(*this, 1, valor.toString(), u"T"_s);
    };
    // Typing a number: the new-item row starts one, Tab and Enter walk its cells.
    GridTelefone->SetNewItemRow(u"Clique aqui para incluir um novo registro"_s);
    // Goes through the button's click so that the new-item row obeys the same partner save. When
    // that is refused no row was appended, the dataset is not in edit and nothing is opened. Index
    // 0 is the type column, the first cell to fill.
    GridTelefone->OnNewItemRow = [this](QObject*) {
        B_AdicionaTelefone->Click();
        if (!Editando(qryTelefone)) return;
        GridTelefone->SetSelectedIndex(0);
        GridTelefone->edit(GridTelefone->currentIndex());
    };
    GridTelefone->SetCellNavigation(true);
    pagina->addWidget(GridTelefone, 1);
    auto* botoes = new QVBoxLayout;
    B_AdicionaTelefone = framework::Botao(TS_Telefones, "B_AdicionaTelefone", u"&Adiciona"_s, u"novo"_s);
    B_ExcluiTelefone = framework::Botao(TS_Telefones, "B_ExcluiTelefone", u"E&xclui"_s, u"exclui"_s);
    botoes->addWidget(B_AdicionaTelefone);
    botoes->addWidget(B_ExcluiTelefone);
    botoes->addStretch(1);
    pagina->addLayout(botoes);
    // Pending changes of the partner are saved first; a refused save means no phone row is
    // started.
    B_AdicionaTelefone->OnClick = [this](QObject*) {
        if (Editando(qryEntidade) && !GravaEntidade()) return;
        qryTelefone.Append();
        GridTelefone->setFocus();
    };
    // The partner is saved before the question is asked, so answering No still leaves its pending
    // changes applied.
    B_ExcluiTelefone->OnClick = [this](QObject*) {
        if (Editando(qryEntidade) && !GravaEntidade()) return;
        if (qryTelefone.IsEmpty()) return;
        if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
            qryTelefone.Delete();
    };
}

// Built like the phone list, with two differences: the type column edits the stored code through a
// look-up, and the state of this list takes part in enabling the save button.
void TF_Entidade2_Detalhe::montaEmails()
{
    qryEmail.SQL().SetText(u"SELECT E.* FROM KORVA_VEN.ENTIDADE_EMAIL E WHERE E.ID_ENTIDADE = :ID_ENTIDADE"
                           " ORDER BY E.ID_ENTIDADE_EMAIL"_s);
    usqlEmail.InsertSQL().SetText(u"INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)\n"
                                  "VALUES (:ID_ENTIDADE_EMAIL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL)"_s);
    usqlEmail.ModifySQL().SetText(u"UPDATE KORVA_VEN.ENTIDADE_EMAIL SET TIPO_MAIL = :TIPO_MAIL, EMAIL = :EMAIL\n"
                                  " WHERE ID_ENTIDADE_EMAIL = :OLD_ID_ENTIDADE_EMAIL"_s);
    usqlEmail.DeleteSQL().SetText(u"DELETE FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE_EMAIL = :OLD_ID_ENTIDADE_EMAIL"_s);
    qryEmail.SetCachedUpdates(true);
    qryEmail.SetUpdateObject(&usqlEmail);
    // Feeds the look-up of the type column. It is only given its text here; FormShow opens it, and
    // reopens it each time the form is shown.
    qryTipoEmail.SQL().SetText(u"SELECT CODIGO, DESCRICAO FROM KORVA_VEN.V_TIPO_EMAIL ORDER BY DESCRICAO"_s);
    qryEmail.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_ENTIDADE").SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
        Campo(q, "ID_ENTIDADE_EMAIL").SetAsFloat(framework::ProximoSequencial(u"KORVA_VEN.SQ_ENTIDADE_EMAIL"_s));
        // New rows start with the billing type, the one RegraEmailFaturamento counts.
        Campo(q, "TIPO_MAIL").SetAsString(u"FA"_s);
    };
    // The checks run from the specific to the general. Two billing addresses parted by a semicolon
    // or a comma get the message about one at a time; for other types such a text goes straight to
    // EmailValido.
    qryEmail.BeforePost = [this](db::DataSet& q) {
        const QString email = Campo(q, "EMAIL").AsString();
        if (email.isEmpty()) recusa(u"O campo E-Mail está vazio! Não é possível Gravar!"_s, GridEmail);
        if (Campo(q, "TIPO_MAIL").AsString() == u"FA"_s && (email.trimmed().contains(u';') || email.trimmed().contains(u',')))
            recusa(u"Atenção!\r\nSomente é possível adicionar um email por vez. Por favor, verifique!"_s, GridEmail);
        if (!framework::EmailValido(email)) recusa(u"Atenção! Este email é inválido! Por favor verifique!"_s, GridEmail);
    };
    qryEmail.AfterPost = [](db::DataSet& q) { framework::AplicaPendentes(q); };
    qryEmail.AfterDelete = [](db::DataSet& q) { framework::AplicaPendentes(q); };
    // Entering or leaving edit on an e-mail row changes whether there is something to save, even
    // when the partner row itself is untouched.
    dsEmail.OnStateChange = [this](db::DataSource&) { AtualizaGrava(); };

    auto* pagina = new QHBoxLayout(TS_Email);
    GridEmail = new ui::DBGrid(TS_Email);
    GridEmail->setObjectName(u"GridEmail"_s);
    GridEmail->SetDataSource(&dsEmail);
    ui::GridColumn tipoEmail{u"TIPO_MAIL"_s, u"Tipo"_s, 140};
    // The cell shows DESCRICAO and stores CODIGO, so no translation is needed at post time as
    // there is for phones.
    tipoEmail.Lookup = {&qryTipoEmail, u"CODIGO"_s, u"DESCRICAO"_s};
    GridEmail->SetColumns({tipoEmail, {u"EMAIL"_s, u"E-Mail"_s, 360}});
    pagina->addWidget(GridEmail, 1);
    auto* botoes = new QVBoxLayout;
    B_AdicionaEmail = framework::Botao(TS_Email, "B_AdicionaEmail", u"&Adiciona"_s, u"novo"_s);
    B_ExcluiEmail = framework::Botao(TS_Email, "B_ExcluiEmail", u"E&xclui"_s, u"exclui"_s);
    botoes->addWidget(B_AdicionaEmail);
    botoes->addWidget(B_ExcluiEmail);
    botoes->addStretch(1);
    pagina->addLayout(botoes);
    // An e-mail still being typed is posted first, and its own checks can stop the addition by
    // raising. Unlike the phone button, this one saves the partner just when it is new; pending
    // changes to an existing partner stay in edit.
    B_AdicionaEmail->OnClick = [this](QObject*) {
        postaEmail();
        // The partner is written before its first e-mail can refer to it.
        if (qryEntidade.State() == db::DataSetState::Insert && !SalvaPrimeiro()) return;
        qryEmail.Append();
        GridEmail->setFocus();
    };
    B_ExcluiEmail->OnClick = [this](QObject*) {
        if (ui::Dialogs::MessageDlg(u"Deseja excluir o registro ?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return;
        if (!qryEmail.IsEmpty()) qryEmail.Delete();
    };
}

// True means the rule is met or does not apply: no start date configured, no partner loaded, a
// partner registered before the start, or one without the customer role. A registration equal to
// the start date is not exempt, as the comparison is strict. With avisa false the answer comes
// without a message.
bool TF_Entidade2_Detalhe::RegraEmailFaturamento(bool avisa)
{
    const QVariant inicio = Config("ENTIDADE_INICIO_VALIDA_EMAIL");
    if (inicio.isNull() || !qryEntidade.Active() || qryEntidade.IsEmpty()) return true;
    if (Campo(qryEntidade, "DATA_CADASTRO").AsDateTime() < inicio.toDateTime()) return true;
    if (QueryPapel(Papel::Cliente).IsEmpty()) return true;
    db::Query q;
    // The count is made in the database, so a row still being typed is not in it. That is why the
    // toolbar and closing handlers call postaEmail before asking this rule.
    q.SQL().SetText(u"SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = 'FA'"_s);
    q.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
    q.Open();
    if (q.Fields(0).AsInteger() > 0) return true;
    if (avisa)
        ui::Dialogs::MessageDlg(u"É necessário informar ao menos um Email do tipo Faturamento na Aba Email para esta Entidade!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
    return false;
}

} // namespace korva::partners
