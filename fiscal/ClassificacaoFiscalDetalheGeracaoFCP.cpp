/*
 * Asks for a range of classification codes, a UF, an FCP rate and an optional ICMS rate, then
 * inserts one KORVA_FIS.CLASSIFICACAO_FISCAL_FCP row for each classification in the range that has
 * none for that UF. Leaving a code or UF field looks its value up, shows the description beside it
 * and clears the field if nothing is found. B_GravaClick relies on that: a value that failed its
 * lookup reaches it as an empty field and is refused. The insert is a single statement in one
 * transaction, and its row count is left in Incluidos for the caller.
 */
#include "fiscal/ClassificacaoFiscalDetalheGeracaoFCP.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QGridLayout>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
namespace db = platform::db;

TF_ClassificacaoFiscalDetalheGeracaoFCP::TF_ClassificacaoFiscalDetalheGeracaoFCP(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(u"F_ClassificacaoFiscalDetalheGeracaoFCP"_s);
    SetCaption(u"Variações Fundo Combate Pobreza da Classificação Fiscal "_s);
    B_Novo->setVisible(false);
    auto* grade = new QGridLayout;
    ClientLayout()->addLayout(grade);
    ClientLayout()->addStretch(1);
    int linha = 0;
    // Lays out one line per call: label in column 0, field in 1, search button in 2, description
    // in 3. Fields without a search leave the last two empty, and column 3 takes the spare width.
    auto campo = [&](const QString& rotulo, QWidget* edit, QWidget* botao = nullptr, QWidget* desc = nullptr) {
        grade->addWidget(Rotulo(Client(), rotulo, edit), linha, 0);
        grade->addWidget(edit, linha, 1);
        if (botao) grade->addWidget(botao, linha, 2);
        if (desc) grade->addWidget(desc, linha, 3);
        ++linha;
    };
    const QString sqlClassificacoes = u"SELECT CODIGO_CLASSIFICACAO \"Classificação\", CODIGO_NCM \"Código NCM\","
                                      " UPPER(SUBSTR(DESCRICAO, 1, 255)) \"Descrição\", CODIGO_CEST \"Código CEST\"\n"
                                      "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL\n"
                                      " WHERE UPPER(DESCRICAO) LIKE :wordsearch\n"
                                      " ORDER BY CODIGO_CLASSIFICACAO"_s;
    // The tuples hold the addresses of the member pointers, so each pass creates the widgets and
    // stores them in the form: first the initial code, then the final one.
    for (auto [edit, botao, desc, nome, rotulo] :
         {std::tuple{&edtCodigoInicial, &btnCodigoInicial, &lblCodigoInicial, "CodigoInicial", u"Código Classificação Inicial"_s},
          std::tuple{&edtCodigoFinal, &btnCodigoFinal, &lblCodigoFinal, "CodigoFinal", u"Código Classificação Final"_s}}) {
        *edit = new ui::Edit(Client());
        (*edit)->setObjectName(u"edt"_s + QString::fromLatin1(nome));
        (*edit)->setFixedWidth(90);
        *botao = BotaoPesquisa(Client(), u"btn"_s + QString::fromLatin1(nome));
        *desc = RotuloDescricao(Client(), u"lbl"_s + QString::fromLatin1(nome));
        campo(rotulo, *edit, *botao, *desc);
        ui::Edit* e = *edit;
        ui::Label* d = *desc;
        // The handlers run long after the loop has ended, so they capture the pointer values e and
        // d rather than the loop's own names.
        e->OnExit = [this, e, d](QObject*) { saiCodigo(e, d); };
        (*botao)->OnClick = [this, e, d, sqlClassificacoes](QObject*) {
            e->setFocus(Qt::OtherFocusReason);
            const QVariant v = PesquisaCodigo(sqlClassificacoes, true, 1);
            if (v.isNull() || !v.isValid()) return;
            e->SetText(v.toString());
            // Runs the same lookup as leaving the field, so the description appears as soon as a
            // code is picked.
            saiCodigo(e, d);
        };
        PesquisaPorF3(e, *botao);
    }
    edtUF = new ui::Edit(Client());
    edtUF->setObjectName(u"edtUF"_s);
    edtUF->setMaxLength(2);
    edtUF->setFixedWidth(50);
    Maiusculas(edtUF);
    btnUF = BotaoPesquisa(Client(), u"btnUF"_s);
    lblUF = RotuloDescricao(Client(), u"lblUF"_s);
    campo(u"UF"_s, edtUF, btnUF, lblUF);
    edtUF->OnExit = [this](QObject*) { saiUF(); };
    // Here the search returns its second column, the UF, while the name in the first column is
    // what the typed words are matched against.
    btnUF->OnClick = [this](QObject*) {
        edtUF->setFocus(Qt::OtherFocusReason);
        const QVariant v = PesquisaCodigo(u"SELECT NOME \"Estado\", UF \"UF\" FROM KORVA_MAT.ESTADO\n"
                                          " WHERE UPPER(NOME) LIKE :wordsearch ORDER BY NOME"_s,
                                          true, 2);
        if (v.isNull() || !v.isValid()) return;
        edtUF->SetText(v.toString());
        saiUF();
    };
    PesquisaPorF3(edtUF, btnUF);
    edtAliquotaFCP = new ui::CurrencyEdit(Client());
    edtAliquotaFCP->setObjectName(u"edtAliquotaFCP"_s);
    edtAliquotaFCP->DisplayFormat = u"##0.00"_s;
    edtAliquotaFCP->setFixedWidth(90);
    campo(u"Alíquota FCP"_s, edtAliquotaFCP);
    edtAliquotaICMS = new ui::CurrencyEdit(Client());
    edtAliquotaICMS->setObjectName(u"edtAliquotaICMS"_s);
    edtAliquotaICMS->DisplayFormat = u"##0.00"_s;
    edtAliquotaICMS->setFixedWidth(90);
    campo(u"Somente se Alíquota ICMS igual"_s, edtAliquotaICMS);
    grade->setColumnStretch(3, 1);
    FirstTabField = edtCodigoInicial;
    resize(620, 260);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::FormShow()
{
    // The same dialog object can be shown more than once, so values and descriptions from an
    // earlier run are cleared before the base class shows it.
    for (ui::Edit* e : {edtCodigoInicial, edtCodigoFinal, edtUF}) e->clear();
    for (ui::CurrencyEdit* e : {edtAliquotaFCP, edtAliquotaICMS}) e->clear();
    for (ui::Label* l : {lblCodigoInicial, lblCodigoFinal, lblUF}) l->SetCaption({});
    TF_DetailGrid5::FormShow();
    edtCodigoInicial->setFocus(Qt::OtherFocusReason);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::FormActivate()
{
    TF_DetailGrid5::FormActivate();
    // Generating inserts rows into every classification of the range: the insert
    // and update rights both.
    B_Grava->setEnabled(!NO_Update && !NO_Insert);
}

// Looks the typed code up and shows its description. The old description goes first, so an empty
// or refused code never keeps the text of the previous one.
void TF_ClassificacaoFiscalDetalheGeracaoFCP::saiCodigo(ui::Edit* codigo, ui::Label* descricao)
{
    const QString texto = codigo->Text().trimmed();
    descricao->SetCaption({});
    if (texto.isEmpty()) return;
    bool numero = false;
    const qlonglong valor = texto.toLongLong(&numero);
    const QVariant d = numero ? RetornaCampo(u"KORVA_FIS.CLASSIFICACAO_FISCAL"_s, u"UPPER(SUBSTR(DESCRICAO, 1, 255))"_s,
                                             u"CODIGO_CLASSIFICACAO"_s, {}, valor)
                              : QVariant();
    // Both refusals clear the field, but only text that is no whole number gets a message: 12A is
    // reported, while a number no classification has just disappears.
    if (d.isNull() || !d.isValid()) {
        if (!numero)
            ui::Dialogs::MessageDlg(u"O código de classificação \"%1\" não é um número."_s.arg(texto), ui::MsgDlgType::Warning, ui::mbOK);
        codigo->clear();
        return;
    }
    descricao->SetCaption(d.toString());
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::saiUF()
{
    // Trimmed and upper-cased as in B_GravaClick, so the UF looked up here is the same text that
    // is later inserted.
    const QString uf = edtUF->Text().trimmed().toUpper();
    lblUF->SetCaption({});
    if (uf.isEmpty()) return;
    const QVariant nome = RetornaCampo(u"KORVA_MAT.ESTADO"_s, u"NOME"_s, u"UF"_s, {}, uf);
    // An unknown UF is cleared without a message; saving then stops at the test for an empty UF.
    if (nome.isNull() || !nome.isValid()) {
        edtUF->clear();
        return;
    }
    lblUF->SetCaption(nome.toString());
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::B_GravaClick(QObject*)
{
    if (!B_Grava->isEnabled()) return;
    // Comes before the tests below because the exit handlers can still clear a code or the UF, and
    // the tests must see the fields as those handlers leave them.
    ExecutaOnExit();
    // Shows the message and moves the focus to the field at fault. It returns nothing, which lets
    // each test below warn and leave in one statement.
    auto aviso = [](const QString& texto, QWidget* foco) {
        ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        foco->setFocus(Qt::OtherFocusReason);
    };
    if (edtCodigoInicial->Text().trimmed().isEmpty())
        return aviso(u"O campo \"Código Classificação Inicial\" deve ser preenchido."_s, edtCodigoInicial);
    if (edtCodigoFinal->Text().trimmed().isEmpty())
        return aviso(u"O campo \"Código Classificação Final\" deve ser preenchido."_s, edtCodigoFinal);
    if (edtUF->Text().trimmed().isEmpty()) return aviso(u"O campo \"UF\" deve ser preenchido."_s, edtUF);
    if (edtAliquotaFCP->IsEmpty()) return aviso(u"O campo \"Alíquota FCP\" deve ser preenchido."_s, edtAliquotaFCP);
    // A code that is no whole number is refused by name.
    bool okInicial = false, okFinal = false;
    const qlonglong inicial = edtCodigoInicial->Text().trimmed().toLongLong(&okInicial);
    const qlonglong final_ = edtCodigoFinal->Text().trimmed().toLongLong(&okFinal);
    if (!okInicial) return aviso(u"O campo \"Código Classificação Inicial\" deve ser um número inteiro."_s, edtCodigoInicial);
    if (!okFinal) return aviso(u"O campo \"Código Classificação Final\" deve ser um número inteiro."_s, edtCodigoFinal);
    // Equal codes pass: BETWEEN includes both ends, so 100 to 100 covers the one classification
    // 100.
    if (final_ < inicial)
        return aviso(u"O campo \"Código Classificação Inicial\" deve menor que o campo \"Código Classificação Final\"."_s, edtCodigoInicial);
    const QString uf = edtUF->Text().trimmed().toUpper();
    if (ui::Dialogs::MessageDlg(u"Confirma a inserção da aliquota de FCP para o Estado de \"%1 - %2\" para todos os NCMs contidos no intervalo de classificação informado?"_s
                                    .arg(uf, lblUF->Caption()),
                                ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
        != ui::mrYes)
        return;
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    // The ICMS rate is optional. 18 is stored as 18, but anything not above zero is stored as
    // NULL, so a typed 0 means the same as an empty field.
    const QVariant icms = edtAliquotaICMS->Value() > 0 ? QVariant(edtAliquotaICMS->Value()) : QVariant();
    try {
        ExecutaEmTransacao(base, [&] {
            // A classification that already has a row for the UF is skipped whatever its rates, so
            // existing rates are never changed. If codes 10 to 20 all exist and 4 of them already
            // have the UF, 7 rows go in, and a second run adds none. The casts give the parameters
            // their types, which a NULL ICMS rate could not show by itself.
            QSqlQuery& q = base.connection().run(
                u"INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL_FCP (ID_CLASSIFICACAO_FISCAL, UF, ALIQUOTA_FCP, ALIQUOTA_ICMS)\n"
                 "SELECT C.ID_CLASSIFICACAO_FISCAL, $3::varchar, $4::numeric, $5::numeric\n"
                 "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL C\n"
                 " WHERE C.CODIGO_CLASSIFICACAO BETWEEN $1::bigint AND $2::bigint\n"
                 "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL_FCP F\n"
                 "                    WHERE F.ID_CLASSIFICACAO_FISCAL = C.ID_CLASSIFICACAO_FISCAL AND F.UF = $3::varchar)\n"
                 " ORDER BY C.CODIGO_CLASSIFICACAO"_s,
                {inicial, final_, uf, edtAliquotaFCP->Value(), icms});
            // Can be 0 when every classification in the range already had the UF; the dialog still
            // ends with mrOk, so a caller that needs to tell the difference must look at
            // Incluidos.
            Incluidos = q.numRowsAffected();
        });
    } catch (const platform::Error& e) {
        // Returning without a modal result keeps the dialog open with the typed values, ready for
        // another try. Only platform::Error is handled here; other exceptions pass to the caller.
        ui::Dialogs::MessageDlg(e.message(), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    ui::Dialogs::MessageDlg(u"Registros incluídos com sucesso!"_s, ui::MsgDlgType::Information, ui::mbOK);
    // Set only after the insert has gone through, so mrOk tells the caller that the transaction
    // completed.
    SetModalResult(ui::mrOk);
}

} // namespace korva::fiscal
