// "CND" of the customer form: the customer's tax clearance certificates and
// their record dialog. A certificate is changed or deleted only while it is
// as it was read: the statements match all five old values.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Shows a customer's certificates in a read-only grid on a sheet of its own and edits them one at
// a time in a dialog bound to the same query. Posting through that query runs the field checks,
// which warn, move the focus in the dialog and abort. The checks belong to the tab and the edits
// to the dialog, so the two meet through this pointer, which the dialog sets when it is built and
// clears when it is destroyed. Abre has to run again for another customer, since it binds the code
// the list is read by.
TF_Entidade2_Cliente_CND* F_Entidade2_Cliente_CND = nullptr;

// SQL equality is never true for NULL, so a row whose old number, protocol or date were NULL would
// match nothing here. BeforePost keeps that from arising on rows posted through this query by
// demanding all three.
const QString kAntigos = u" WHERE ID_CLIENTE_CND = :OLD_ID_CLIENTE_CND AND CODIGO_CLIENTE = :OLD_CODIGO_CLIENTE"
                         " AND NUMERO = :OLD_NUMERO AND PROTOCOLO = :OLD_PROTOCOLO AND DATA_VALIDADE = :OLD_DATA_VALIDADE"_s;

// The check's warning, the focus on the dialog's edit, the post refused.
[[noreturn]] void recusa(const QString& mensagem, const char* edit)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Warning, ui::mbOK);
    // The pointer is null while no dialog exists, and the lookup may find no edit of that name, so
    // both are tested before use. A disabled edit is passed over.
    if (F_Entidade2_Cliente_CND)
        if (QWidget* w = F_Entidade2_Cliente_CND->Campos->controle(QString::fromLatin1(edit)); w && !w->hasFocus() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    // The exception leaves through BeforePost and stops the post. Code after a call to recusa does
    // not run, so the checks need no return of their own.
    throw platform::Abort();
}

} // namespace

AbaCND::AbaCND(TF_Entidade2_Cliente& cliente) : c(cliente), dsCND(&qryCND)
{
    qryCND.SQL().SetText(u"SELECT * FROM KORVA_FIN.CLIENTE_CND WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE ORDER BY DATA_VALIDADE DESC"_s);
    qryCND.SetCachedUpdates(true);
    qryCND.SetUpdateObject(&updCND);
    updCND.InsertSQL().SetText(u"INSERT INTO KORVA_FIN.CLIENTE_CND (ID_CLIENTE_CND, CODIGO_CLIENTE, NUMERO, PROTOCOLO, DATA_VALIDADE)\n"
                               "VALUES (:ID_CLIENTE_CND, :CODIGO_CLIENTE, :NUMERO, :PROTOCOLO, :DATA_VALIDADE)"_s);
    updCND.ModifySQL().SetText(u"UPDATE KORVA_FIN.CLIENTE_CND SET ID_CLIENTE_CND = :ID_CLIENTE_CND, CODIGO_CLIENTE = :CODIGO_CLIENTE,"
                               " NUMERO = :NUMERO, PROTOCOLO = :PROTOCOLO, DATA_VALIDADE = :DATA_VALIDADE\n"_s +
                               kAntigos);
    updCND.DeleteSQL().SetText(u"DELETE FROM KORVA_FIN.CLIENTE_CND\n"_s + kAntigos);
    // A new row takes its key from the sequence and its customer from the form's current row. The
    // validity is proposed as the server's date plus 30 days at midnight: on 10 March it offers 9
    // April.
    qryCND.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CLIENTE_CND").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CLIENTE_CND"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        Campo(q, "DATA_VALIDADE").SetValue(QDateTime(DataHoraServidor().date().addDays(30), QTime()));
    };
    // The checks run in the order of the dialog's fields and the first failure throws, so the user
    // sees one warning at a time. The names passed are those the dialog gives its edits; the
    // number's edit is called edtNome.
    qryCND.BeforePost = [](db::DataSet& q) {
        if (Campo(q, "NUMERO").AsString().trimmed().isEmpty())
            recusa(u"ATENÇÃO! É necessário informar o Número da CND, por favor verifique."_s, "edtNome");
        if (Campo(q, "PROTOCOLO").AsString().trimmed().isEmpty())
            recusa(u"ATENÇÃO! É necessário informar o Número da Protocolo, por favor verifique."_s, "edtProtocolo");
        // A date on or before the zero date counts as none.
        const QDateTime validade = Campo(q, "DATA_VALIDADE").AsDateTime();
        // 30/12/1899 is refused, 31/12/1899 passes.
        if (Campo(q, "DATA_VALIDADE").IsNull() || !validade.isValid() || validade.date() <= QDate(1899, 12, 30))
            recusa(u"ATENÇÃO! É necessário informar a Data de Validade, por favor verifique."_s, "edtDataValidade");
    };

    tabCND = c.PageControl1->AddSheet(u"tabCND"_s, u"CND"_s);
    grdCND = new ui::DBGrid(tabCND);
    grdCND->setObjectName(u"grdCND"_s);
    grdCND->SetDataSource(&dsCND);
    grdCND->SetReadOnly(true);
    ui::GridColumn numero{u"NUMERO"_s, u"Número"_s, 200};
    numero.Stretch = true;
    grdCND->SetColumns({numero, {u"PROTOCOLO"_s, u"Protocolo"_s, 200}, {u"DATA_VALIDADE"_s, u"Validade"_s, 100}});
    Lista = new ListaDependente(tabCND, grdCND, qryCND,
                                {.sufixo = u"CND"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {},
                                 .dica = u"CND"_s});
    Lista->Menu->setObjectName(u"popCND"_s);
    Lista->Adiciona->setObjectName(u"btnIncluirCND"_s);
    Lista->Modifica->setObjectName(u"btnAlterarCND"_s);
    Lista->Exclui->setObjectName(u"btnExcluiCND"_s);
    Lista->GravaPai = [this] { return GravaClienteAntes(c, true); };
    Lista->AbreRegistro = [this](bool novo) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_CND>(*this);
        // Frees the dialog on every way out, an exception included. Its destructor then clears the
        // pointer that recusa reads.
        ui::FreeAtExit libera(d);
        if (novo) d->NovoRegistro(qryCND);
        else d->AlteraRegistro(qryCND);
    };
    Lista->ExcluiRegistro = [this](db::Query& q) {
        // When the customer row could not be stored, the deletion ends here, before a dialog is
        // created.
        if (!GravaClienteAntes(c, true)) return;
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_CND>(*this);
        ui::FreeAtExit libera(d);
        d->ExcluiRegistro(q, true);
    };
    Lista->aoLado(tabCND);
}

void AbaCND::Abre()
{
    qryCND.Close();
    // A customer code of 0 is bound as NULL. The comparison then matches no row, and the query
    // still opens, with an empty list.
    qryCND.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    qryCND.Open();
}

TF_Entidade2_Cliente_CND::TF_Entidade2_Cliente_CND(AbaCND& aba) : TF_DetailGrid5(&aba.c)
{
    setObjectName(u"F_Entidade2_Cliente_CND"_s);
    SetCaption(u"Certidão de Negatividade de Débitos"_s);
    // Has to be set before a post can fail, or the warning would come without the focus moving to
    // the edit.
    F_Entidade2_Cliente_CND = this;
    Campos = std::make_unique<LinhasCampos>(Client(), &aba.dsCND, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_CLIENTE_CND"_s, .tipo = TipoCampo::Exibe, .nome = u"txtCodigo"_s, .largura = 90},
        {.rotulo = u"Número"_s, .campo = u"NUMERO"_s, .nome = u"edtNome"_s, .tamanho = 50},
        {.rotulo = u"Protocolo"_s, .campo = u"PROTOCOLO"_s, .nome = u"edtProtocolo"_s, .tamanho = 50},
        {.rotulo = u"Data Validade"_s, .campo = u"DATA_VALIDADE"_s, .tipo = TipoCampo::Data, .nome = u"edtDataValidade"_s,
         .largura = 110},
    });
    FirstTabField = Campos->controle(u"edtNome"_s);
    resize(460, 200);
}

TF_Entidade2_Cliente_CND::~TF_Entidade2_Cliente_CND()
{
    // Clears the pointer only if it still refers to this dialog, so that destroying an older one
    // does not cut off a newer one.
    if (F_Entidade2_Cliente_CND == this) F_Entidade2_Cliente_CND = nullptr;
}

} // namespace korva::partners
