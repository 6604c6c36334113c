/*
 * Lets the user type or search for a reason id in a modal dialog and closes with OK only when the
 * id belongs to an active reason of the requested kind. Typing, searching, leaving the field,
 * Enter and OK all end in LocalizaMotivo, which reads the description from the database and shows
 * it. The caller must set tipoMotivo first, because a search or the lookup of a nonzero id goes
 * through tipo(), which throws for other kinds.
 */
#include "materials/MotivoBloqueio.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"

#include <QHBoxLayout>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;

TF_Motivo_Bloqueio::TF_Motivo_Bloqueio(QWidget* owner) : TFilter(owner)
{
    setObjectName(u"F_Motivo_Bloqueio"_s);
    SetCaption(u"Informe o motivo..."_s);
    auto* linha = new QHBoxLayout;
    edtMotivo = new ui::NumericEdit(Client(), 0);
    edtMotivo->setObjectName(u"edtMotivo"_s);
    edtMotivo->setFixedWidth(90);
    btnPesquisa = BotaoPesquisa(Client(), u"btnPesquisa"_s);
    txtMotivo = RotuloDescricao(Client(), u"txtMotivo"_s);
    linha->addWidget(Rotulo(Client(), u"Motivo"_s, edtMotivo));
    linha->addWidget(edtMotivo);
    linha->addWidget(btnPesquisa);
    linha->addWidget(txtMotivo, 1);
    ClientLayout()->setContentsMargins(10, 10, 10, 10);
    ClientLayout()->addLayout(linha);
    ClientLayout()->addStretch(1);
    auto* menu = new ui::PopupMenu(this);
    OK1 = menu->AddItem(u"OK1"_s, u"&OK"_s, QString(), this);
    OK1->OnClick = [this](QObject* s) { B_OKClick(s); };
    btnPesquisa->OnClick = [this](QObject*) { Pesquisa(); };
    // The result is ignored here: leaving the field with an unknown id warns and blanks the
    // description, but does not bring the focus back. B_OKClick is where a bad id stops the user.
    edtMotivo->OnExit = [this](QObject*) { LocalizaMotivo(); };
    edtMotivo->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_F3) {
            key = 0;
            Pesquisa();
        }
    };
    resize(460, 120);
}

QString TF_Motivo_Bloqueio::tipo() const
{
    // The returned text is concatenated into the SQL of both queries, so it has to stay limited to
    // these two letters.
    if (tipoMotivo != u"B"_s && tipoMotivo != u"D"_s)
        throw platform::Error(u"Tipo de motivo inválido: \"%1\" (use B para bloqueio ou D para desbloqueio)."_s.arg(tipoMotivo));
    return tipoMotivo;
}

void TF_Motivo_Bloqueio::FormShow()
{
    TFilter::FormShow();
    edtMotivo->clear();
    txtMotivo->clear();
    edtMotivo->setFocus(Qt::OtherFocusReason);
}

void TF_Motivo_Bloqueio::FormKeyPress(int& key)
{
    // Enter in the reason looks it up before moving on.
    if (key == Qt::Key_Return && ActiveControl() == edtMotivo && !LocalizaMotivo()) {
        // Zeroing the key and skipping the base handler keeps the focus on the rejected id. An
        // empty field passes, since LocalizaMotivo accepts 0.
        key = 0;
        return;
    }
    TFilter::FormKeyPress(key);
}

bool TF_Motivo_Bloqueio::LocalizaMotivo()
{
    // An empty or zero id counts as "nothing chosen yet" and succeeds without a query, so callers
    // that need a reason must test for 0 themselves.
    const qint64 id = qint64(edtMotivo->Value());
    if (id == 0) {
        txtMotivo->clear();
        return true;
    }
    const QVariant d = RetornaCampo(u"KORVA_MAT.MOTIVO_BLOQUEIO_MATERIAL"_s, u"DESCRICAO"_s, u"ID_MOTIVO_BLOQUEIO_MATERIAL"_s,
                                    u"ATIVO = 1 AND TIPO = '"_s + tipo() + u"'"_s, id);
    if (d.isNull() || !d.isValid()) {
        ui::Dialogs::MessageDlg(u"Atenção! Motivo não localizado. Por favor verifique!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        txtMotivo->clear();
        return false;
    }
    txtMotivo->SetCaption(d.toString());
    return true;
}

void TF_Motivo_Bloqueio::Pesquisa()
{
    edtMotivo->setFocus(Qt::OtherFocusReason);
    const QVariant id = PesquisaCodigo5(u"SELECT ID_MOTIVO_BLOQUEIO_MATERIAL \"Código\", DESCRICAO \"Descrição\"\n"
                                         "  FROM KORVA_MAT.MOTIVO_BLOQUEIO_MATERIAL\n"
                                         " WHERE ATIVO = 1 AND TIPO = '"_s + tipo() + u"'"_s,
                                        1, 2, 3);
    // No choice in the search leaves the typed id and its description as they were.
    if (id.isNull() || !id.isValid()) return;
    edtMotivo->SetValue(id.toDouble());
    LocalizaMotivo();
}

void TF_Motivo_Bloqueio::B_OKClick(QObject* sender)
{
    if (qint64(edtMotivo->Value()) == 0) {
        ui::Dialogs::MessageDlg(u"Atenção! É obrigatório informar o motivo. Por favor verifique!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        edtMotivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The id is looked up again because it may have been rejected when the field was left, and
    // that does not stop OK from being clicked.
    if (!LocalizaMotivo()) {
        edtMotivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    (void)sender;
    SetModalResult(ui::mrOk);
}

void TF_Motivo_Bloqueio::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
}

} // namespace korva::materials
