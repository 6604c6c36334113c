/*
 * Shows a supplier's occurrences one by one, with buttons to move between them and one to confirm
 * the reading. The window holds no rows itself: its controls and handlers work on Q_Ocorrencia and
 * DSOcorrencia of the purchasing screen that opened it, so that screen must outlive it. Each move
 * ends in atualizaNavegador, which enables the buttons from the current position. A confirmation
 * stamps the reader and the day on the current row, reads the query again and closes the window
 * when no row is left.
 */
#include "purchasing/OcorrenciaMensagem.h"

#include "framework/Globais.h"
#include "platform/db/Database.h"
#include "purchasing/CompraDireta.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korva::purchasing {

TF_Ocorrencia_Mensagem::TF_Ocorrencia_Mensagem(TF_Compra_Direta* tela) : ui::Form(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Ocorrencia_Mensagem"));
    SetCaption(QStringLiteral("Ocorrência"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 10, 12, 10);
    lay->setSpacing(6);

    Label1 = new ui::Label(QString(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Atenção"));
    QFont titulo = Label1->font();
    titulo.setBold(true);
    titulo.setPointSizeF(titulo.pointSizeF() * 1.4);
    Label1->setFont(titulo);
    Label1->setStyleSheet(QStringLiteral("color: #B00000;"));
    lay->addWidget(Label1);

    db::DataSource* ds = &tela->DSOcorrencia;
    // Builds a text bound to one column of the current occurrence, so it follows the navigation
    // without code of its own. The caller places it in a layout.
    auto texto = [&](const char* nome, const char* campo) {
        auto* t = new ui::DBText(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetDataSource(ds);
        t->SetDataField(QString::fromLatin1(campo));
        return t;
    };
    auto* fornecedor = new QHBoxLayout;
    auto* lf = new ui::Label(QString(), this);
    lf->SetCaption(QStringLiteral("Fornecedor:"));
    DBText_CGC = texto("DBText_CGC", "CGC");
    DBText_RazaoSocial = texto("DBText_RazaoSocial", "RAZAO_SOCIAL");
    QFont negrito = DBText_RazaoSocial->font();
    negrito.setBold(true);
    DBText_RazaoSocial->setFont(negrito);
    fornecedor->addWidget(lf);
    fornecedor->addWidget(DBText_CGC);
    fornecedor->addSpacing(8);
    fornecedor->addWidget(DBText_RazaoSocial, 1);
    lay->addLayout(fornecedor);

    DBMemo1 = new ui::DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField(QStringLiteral("HISTORICO"));
    DBMemo1->SetReadOnly(true);
    DBMemo1->setMinimumHeight(140);
    lay->addWidget(DBMemo1, 1);

    auto* rodape = new QHBoxLayout;
    auto* lu = new ui::Label(QString(), this);
    lu->SetCaption(QStringLiteral("Criado Por:"));
    DBText_Usuario = texto("DBText_Usuario", "USUARIO");
    auto* ld = new ui::Label(QString(), this);
    ld->SetCaption(QStringLiteral("Data:"));
    DBText_Data = texto("DBText_Data", "DATA_CRIACAO");
    rodape->addWidget(lu);
    rodape->addWidget(DBText_Usuario);
    rodape->addSpacing(16);
    rodape->addWidget(ld);
    rodape->addWidget(DBText_Data);
    rodape->addStretch(1);

    // Adds the button to the footer as it creates it, so the order of the four calls below is the
    // order on screen.
    auto nav = [&](const char* nome, const QString& seta, const QString& dica) {
        auto* b = new ui::SpeedButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(seta);
        b->SetHint(dica);
        b->setMinimumWidth(30);
        rodape->addWidget(b);
        return b;
    };
    NavPrimeiro = nav("NavPrimeiro", QStringLiteral("|◀"), QStringLiteral("Primeira"));
    NavAnterior = nav("NavAnterior", QStringLiteral("◀"), QStringLiteral("Anterior"));
    NavProximo = nav("NavProximo", QStringLiteral("▶"), QStringLiteral("Próxima"));
    NavUltimo = nav("NavUltimo", QStringLiteral("▶|"), QStringLiteral("Última"));
    rodape->addSpacing(12);
    SpeedButton1 = new ui::SpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("Confirma Leitura"));
    SpeedButton1->SetHint(QStringLiteral("Confima Leitura"));
    SpeedButton1->SetGlyph(QStringLiteral("ok"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Wide enough for its caption beside the glyph: a speed button elides it.
    SpeedButton1->setMinimumWidth(SpeedButton1->fontMetrics().horizontalAdvance(SpeedButton1->text()) + 48);
    rodape->addWidget(SpeedButton1);
    lay->addLayout(rodape);

    // The handlers keep this pointer to the opener's dataset for the life of the window.
    db::DataSet* q = &tela->Q_Ocorrencia;
    NavPrimeiro->OnClick = [this, q](QObject*) { q->First(); atualizaNavegador(); };
    NavAnterior->OnClick = [this, q](QObject*) { q->Prior(); atualizaNavegador(); };
    NavProximo->OnClick = [this, q](QObject*) { q->Next(); atualizaNavegador(); };
    NavUltimo->OnClick = [this, q](QObject*) { q->Last(); atualizaNavegador(); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    atualizaNavegador();
    resize(560, 340);
}

void TF_Ocorrencia_Mensagem::FormShow()
{
    ui::Form::FormShow();
    atualizaNavegador();
}

void TF_Ocorrencia_Mensagem::atualizaNavegador()
{
    const db::DataSet& q = tela_->Q_Ocorrencia;
    // A closed or empty query gives position 0 of 0, which makes the four comparisons below false
    // and disables the whole navigator.
    const bool ativo = q.Active() && !q.IsEmpty();
    const int n = ativo ? q.RecNo() : 0, total = ativo ? q.RecordCount() : 0;
    // At row 1 of 3 the two backward buttons are off and the two forward ones on; at row 3 of 3 it
    // is the reverse.
    NavPrimeiro->setEnabled(n > 1);
    NavAnterior->setEnabled(n > 1);
    NavProximo->setEnabled(n < total);
    NavUltimo->setEnabled(n < total);
}

void TF_Ocorrencia_Mensagem::SpeedButton1Click(QObject*)
{
    db::Query& q = tela_->Q_Ocorrencia;
    if (!q.Active() || q.IsEmpty()) return;
    try {
        // The edit, the post and the write to the database run inside one transaction, so a
        // failure in any of them reaches the catch block below.
        framework::ExecutaEmTransacao(q.database(), [&q] {
            q.Edit();
            q.FieldByName(QStringLiteral("USUARIO_LEITURA")).SetAsString(framework::UsuarioBanco());
            // The day comes from the server's clock, not the workstation's, and is stored without
            // its time: 14:35 becomes 00:00 of the same day.
            q.FieldByName(QStringLiteral("DATA_LEITURA")).SetAsDateTime(framework::DataHoraServidor().date().startOfDay());
            q.Post();
            q.ApplyUpdates();
        });
    } catch (...) {
        // A failure may come before or after the post. The open edit is cancelled first and the
        // cached change dropped next, so the stamp is not sent again by a later save; the error
        // then goes on to the caller.
        if (q.State() != db::DataSetState::Browse) q.Cancel();
        q.CancelUpdates();
        throw;
    }
    // The cached change is marked as done only after the transaction succeeded. Reopening then
    // reads the list anew, and First puts the window on the first row still returned.
    q.CommitUpdates();
    q.Close();
    q.Open();
    q.First();
    atualizaNavegador();
    if (q.IsEmpty()) {
        SpeedButton1->setEnabled(false);
        Close();
    }
}

} // namespace korva::purchasing
