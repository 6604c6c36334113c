/*
 * Lists the pending customer pre-registrations the connected user may see, and lets him turn one
 * into a partner or cancel it with a reason. Localiza rebuilds the query from the base SQL kept by
 * the constructor plus the chosen filter. Efetivar calls a database function and then opens the
 * new partner in the detail form; Cancelar asks for the reason in a second dialog and writes it
 * through the cached update. Both work on the current row and reread the list afterwards, so a
 * handled row drops out.
 */
#include "partners/registry/PreCadastro.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "partners/registry/Entidade2.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;

TF_ConsultaPreCadastroEntidade* F_ConsultaPreCadastroEntidade = nullptr;
// Cancelar sets this just before showing the dialog and reads the typed reason through it.
TF_PreCadastroEntidadeMotivoCancelamento* F_PreCadastroEntidadeMotivoCancelamento = nullptr;

namespace {

// The columns the update statement writes. They belong to ENTIDADE_PRE_CADASTRO itself; joined or
// computed ones, such as CPF_CNPJ_FORMATADO, must stay out because that table cannot be updated
// through them.
const QStringList kColunas = {
    u"ID_ENTIDADE_PRE_CADASTRO"_s, u"ID_ENTIDADE"_s, u"RAZAO_SOCIAL"_s, u"FANTASIA"_s, u"ENDERECO"_s, u"ENDERECO_NUMERO"_s,
    u"ENDERECO_COMPLEMENTO"_s, u"ENDERECO_BAIRRO"_s, u"CIDADE"_s, u"CEP"_s, u"UF"_s, u"ID_PAIS"_s, u"E_MAIL"_s,
    u"CAIXA_POSTAL"_s, u"FONE"_s, u"FAX"_s, u"CELULAR"_s, u"CONTATO"_s, u"TIPO_ENTIDADE"_s, u"CPF_CNPJ"_s, u"RG_INSCRICAO"_s,
    u"INSCRICAO_MUNICIPAL"_s, u"DATA_EFETIVACAO"_s, u"DATA_CADASTRO"_s, u"DATA_NASCIMENTO"_s, u"DATA_CANCELAMENTO"_s,
    u"SITUACAO"_s, u"MOTIVO_CANCELAMENTO"_s, u"SUGESTAO_LIMITE_CREDITO"_s, u"SEQUENCIAL_REGIAO_VENDA"_s,
    u"SEQUENCIAL_TABELA_PRECO"_s, u"USUARIO_CRIACAO"_s, u"OBSERVACAO"_s, u"CODIGO_REPRESENTANTE"_s,
    u"USUARIO_CRIACAO_EFETIVA"_s};

// Serves both the grid and the search box: the box lists these titles in this order, and Localiza
// uses its index to find the field name. A column added here becomes searchable too, so it must
// exist in the query's result.
const QList<ui::GridColumn> kGrade = {
    {u"ID_ENTIDADE_PRE_CADASTRO"_s, u"Pré Cadastro"_s, 80}, {u"ID_ENTIDADE"_s, u"Entidade"_s, 70},
    {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 220},            {u"FANTASIA"_s, u"Nome Fantasia"_s, 160},
    {u"CPF_CNPJ_FORMATADO"_s, u"CPF/CNPJ"_s, 130},          {u"RG_INSCRICAO"_s, u"Inscrição Estadual"_s, 110},
    {u"DESCRICAO_REPRESENTANTE"_s, u"Agente"_s, 150},       {u"USUARIO_CRIACAO"_s, u"Usuário Pré Cad."_s, 100},
    {u"USUARIO_CRIACAO_EFETIVA"_s, u"Usuário Criação"_s, 100}, {u"DATA_EFETIVACAO"_s, u"Data Efetivação"_s, 100},
    {u"DATA_CANCELAMENTO"_s, u"Data Cancelamento"_s, 110}};

// The grid's columns that are not texts, for the search (the list may not
// have been read yet when the first search is made).
db::FieldType tipoDaColuna(const QString& coluna)
{
    // A new numeric column must be added here by name, and a date column must start with DATA_;
    // otherwise the search treats it as text.
    if (coluna == u"ID_ENTIDADE_PRE_CADASTRO"_s || coluna == u"ID_ENTIDADE"_s) return db::FieldType::LargeInt;
    if (coluna.startsWith(u"DATA_"_s)) return db::FieldType::DateTime;
    return db::FieldType::String;
}

} // namespace

TF_ConsultaPreCadastroEntidade::TF_ConsultaPreCadastroEntidade(QWidget* owner)
    : TF_Single_Form5(owner), DS_PreCadastro(&Q_PreCadastro)
{
    setObjectName(u"F_ConsultaPreCadastroEntidade"_s);
    SetCaption(u"Consulta Pré Cadastro de Clientes"_s);
    B_Localiza = framework::Botao(ToolBar1, "B_Localiza", u"&Localiza"_s, u"localiza"_s);
    B_Efetivar = framework::Botao(ToolBar1, "B_Efetivar", u"&Efetivar"_s, u"ok"_s);
    B_Cancelar = framework::Botao(ToolBar1, "B_Cancelar", u"&Cancelar"_s, u"cancela"_s);
    auto* barra = ToolBar1->buttons();
    // The index is taken once and the three buttons are inserted at it in reverse, each pushing
    // the earlier ones to the right. The result is Localiza, Efetivar, Cancelar, then B_Sair.
    const int sair = barra->indexOf(B_Sair);
    barra->insertWidget(sair, B_Cancelar);
    barra->insertWidget(sair, B_Efetivar);
    barra->insertWidget(sair, B_Localiza);
    B_Localiza->OnClick = [this](QObject*) { Localiza(); };
    B_Efetivar->OnClick = [this](QObject*) { Efetivar(); };
    B_Cancelar->OnClick = [this](QObject*) { Cancelar(); };

    // The inner SELECT is wrapped as TMP so that a filter can name computed columns by their
    // alias, which a WHERE inside it could not do. The left joins keep rows with no country,
    // agent, price table or region. Only situation 'P' is listed, and only the user's own rows
    // unless his employee record has PERMITE_EFETIVAR_PRE_CAD_ENTID = 1.
    Q_PreCadastro.SQL().SetText(
        u"SELECT * FROM (\n"
        "SELECT P.*,\n"
        "       CASE P.TIPO_ENTIDADE WHEN 'J' THEN SUBSTR(KORVA.FORMATA_CNPJ(P.CPF_CNPJ), 1, 20)\n"
        "                            WHEN 'F' THEN KORVA.FORMATA_CPF(P.CPF_CNPJ) ELSE P.CPF_CNPJ END CPF_CNPJ_FORMATADO,\n"
        "       PA.CODIGO_PAIS, PA.DESCRICAO DESCRICAO_PAIS, R.RAZAO_SOCIAL RAZAO_SOCIAL_AGENTE,\n"
        "       R.NOME_FANTASIA NOME_FANTASIA_AGENTE, T.NUMERO_TABELA, T.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
        "       RV.NOME DESCRICAO_REGIAO_VENDA,\n"
        "       NULLIF(NULLIF(P.CODIGO_REPRESENTANTE || '-' || R.NOME_FANTASIA, '-'), '') DESCRICAO_REPRESENTANTE\n"
        "  FROM KORVA_VEN.ENTIDADE_PRE_CADASTRO P\n"
        "  LEFT JOIN KORVA_FIS.PAIS PA ON PA.ID_PAIS = P.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
        "  LEFT JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO\n"
        "  LEFT JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA\n"
        " WHERE P.SITUACAO = 'P'\n"
        "   AND (P.USUARIO_CRIACAO = SESSION_USER\n"
        "        OR EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO F\n"
        "                    WHERE F.USERNAME = SESSION_USER AND F.PERMITE_EFETIVAR_PRE_CAD_ENTID = 1))\n"
        ") TMP"_s);
    // Localiza replaces the query's text on each search, so the unfiltered base is kept apart;
    // otherwise conditions would pile up.
    sqlOriginal_ = Q_PreCadastro.SQL().Text();
    QStringList sets;
    // The key is left out of the SET list and serves only to find the row, by its old value.
    for (const QString& c : kColunas)
        if (c != u"ID_ENTIDADE_PRE_CADASTRO"_s) sets << c + u" = :"_s + c;
    Upd_PreCadastro.ModifySQL().SetText(u"UPDATE KORVA_VEN.ENTIDADE_PRE_CADASTRO SET "_s + sets.join(u", "_s) +
                                        u" WHERE ID_ENTIDADE_PRE_CADASTRO = :OLD_ID_ENTIDADE_PRE_CADASTRO"_s);
    // Post in Cancelar changes only the cached row; the UPDATE above runs when ApplyUpdates is
    // called.
    Q_PreCadastro.SetCachedUpdates(true);
    Q_PreCadastro.SetUpdateObject(&Upd_PreCadastro);

    auto* busca = new QHBoxLayout;
    cbCampo = new ui::ComboBox(Client());
    cbCampo->setObjectName(u"cbCampo"_s);
    QStringList titulos;
    for (const ui::GridColumn& c : kGrade) titulos << c.Title;
    cbCampo->SetItems(titulos);
    // Index 1 in kGrade is ID_ENTIDADE, titled "Entidade", so moving the grid's columns also
    // changes the default search field.
    cbCampo->SetItemIndex(1);
    cbOperador = new ui::ComboBox(Client());
    cbOperador->setObjectName(u"cbOperador"_s);
    // Localiza passes the chosen text itself to Predicado, so these entries are values as well as
    // labels; renaming one here alone would break its search.
    cbOperador->SetItems({u"Contendo"_s, u"Iniciado"_s, u"Finalizado"_s, u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s});
    cbOperador->SetItemIndex(0);
    edtConteudo = new ui::Edit(Client());
    edtConteudo->setObjectName(u"edtConteudo"_s);
    framework::Maiusculas(edtConteudo);
    busca->addWidget(framework::Rotulo(Client(), u"&Campo"_s, cbCampo));
    busca->addWidget(cbCampo);
    busca->addWidget(framework::Rotulo(Client(), u"&Operador"_s, cbOperador));
    busca->addWidget(cbOperador);
    busca->addWidget(framework::Rotulo(Client(), u"Co&nteúdo"_s, edtConteudo));
    busca->addWidget(edtConteudo, 1);
    ClientLayout()->addLayout(busca);
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_PreCadastro);
    DBGrid1->SetColumns(kGrade);
    // Cells cannot be edited in place, so changes to a row go through the buttons.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ClientLayout()->addWidget(DBGrid1, 1);
    resize(1100, 520);
}

// Reruns the list with the current search fields. It also serves as the refresh after Efetivar and
// Cancelar, so the user's filter survives both.
void TF_ConsultaPreCadastroEntidade::Localiza()
{
    Q_PreCadastro.Close();
    QString sql = sqlOriginal_;
    QString parametro;
    // Made upper case to match the UPPER put around the column below.
    const QString texto = edtConteudo->Text().trimmed().toUpper();
    const int indice = cbCampo->ItemIndex();
    // With no text there is no filter and the whole list is shown, whatever field and operator are
    // chosen.
    if (!texto.isEmpty() && indice >= 0 && indice < kGrade.size()) {
        // A text search finds any case and accents, as the search dialogs do;
        // a number or a date is compared as the text the grid shows.
        const QString coluna = kGrade[indice].FieldName;
        // ColunaComoTexto turns the column into text according to its type, so ID_ENTIDADE is
        // searched as text too. The value goes into parametro, and where the predicate uses LIKE,
        // the operator is swapped for the shared text comparison.
        sql += u"\n WHERE UPPER ("_s + framework::ColunaComoTexto(u"TMP."_s + coluna, tipoDaColuna(coluna)) + u") "_s +
               Predicado(cbOperador->Text(), texto, &parametro).replace(u"LIKE"_s, framework::kComparaTexto);
    }
    // The line break and leading space matter: this follows either the alias TMP or the predicate
    // directly.
    sql += u"\n ORDER BY TMP.ID_ENTIDADE_PRE_CADASTRO "_s;
    Q_PreCadastro.SQL().SetText(sql);
    // Without a filter parametro is empty and the SQL has no VALOR_PESQUISA, so there is nothing
    // to bind.
    if (!parametro.isEmpty()) Q_PreCadastro.ParamByName(u"VALOR_PESQUISA"_s).SetAsString(parametro);
    Q_PreCadastro.Open();
}

// Asks for a reason and marks the current row as cancelled. Without a current row it does nothing.
void TF_ConsultaPreCadastroEntidade::Cancelar()
{
    if (!Q_PreCadastro.Active() || Q_PreCadastro.IsEmpty()) return;
    F_PreCadastroEntidadeMotivoCancelamento = ui::Form::Create<TF_PreCadastroEntidadeMotivoCancelamento>(this);
    {
        ui::FreeAtExit libera(&F_PreCadastroEntidadeMotivoCancelamento);
        // Rereads the list however the block is left, whether saved, refused or failed. An error
        // from Localiza must be swallowed, because an exception leaving a destructor ends the
        // program. Being declared after libera, it runs before the dialog is released.
        struct Procura {
            TF_ConsultaPreCadastroEntidade* f;
            ~Procura()
            {
                try {
                    f->Localiza();
                } catch (...) {
                }
            }
        } procura{this};
        // The list already selects only 'P', so this rule matters if that filter is ever widened.
        if (Campo(Q_PreCadastro, "SITUACAO").AsString() != u"P"_s)
            platform::raise(u"ATENÇÃO! Somente poderá ser cancelado um Pré Cadastro que esteja com a situação Pendente. "
                            "Por favor verifique."_s);
        // The row enters edit before the dialog opens; the other branch below has to cancel that
        // edit.
        Q_PreCadastro.Edit();
        if (F_PreCadastroEntidadeMotivoCancelamento->ShowModal() == ui::mrOk) {
            Campo(Q_PreCadastro, "MOTIVO_CANCELAMENTO").SetAsString(F_PreCadastroEntidadeMotivoCancelamento->Motivo->Text());
            Campo(Q_PreCadastro, "DATA_CANCELAMENTO").SetAsDateTime(framework::DataHoraServidor());
            Campo(Q_PreCadastro, "SITUACAO").SetAsString(u"C"_s);
            Q_PreCadastro.Post();
            // The UPDATE is sent here, inside ExecutaEmTransacao. CommitUpdates comes after it, so
            // the cache is marked as saved only when the write has succeeded.
            framework::ExecutaEmTransacao(db::Database::Get(u"Data_Base"_s), [this] { Q_PreCadastro.ApplyUpdates(); });
            Q_PreCadastro.CommitUpdates();
        } else {
            Q_PreCadastro.Cancel();
        }
    }
}

// Converts the current row into a partner and shows the result. Without a current row it does
// nothing.
void TF_ConsultaPreCadastroEntidade::Efetivar()
{
    if (!Q_PreCadastro.Active() || Q_PreCadastro.IsEmpty()) return;
    const qint64 pre = Campo(Q_PreCadastro, "ID_ENTIDADE_PRE_CADASTRO").AsInteger();
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    try {
        // A transaction is started, committed or rolled back here only when none was open. Inside
        // a caller's transaction those decisions stay with the caller, and an error is simply
        // passed on.
        const bool propria = !base.InTransaction();
        if (propria) base.StartTransaction();
        try {
            db::Query q;
            // The function is called through a SELECT, so opening the query is what performs the
            // conversion; its result is not read.
            q.SQL().SetText(u"SELECT PKG_ENTIDADE.EFETIVAR_PRE_CADASTRO_CLIENTE(:ID_ENTIDADE_PRE_CADASTRO)"_s);
            q.ParamByName(u"ID_ENTIDADE_PRE_CADASTRO"_s).SetAsInteger(pre);
            q.Open();
            if (propria) base.Commit();
        } catch (...) {
            if (propria && base.InTransaction()) base.Rollback();
            throw;
        }
        // The partner's id is read back from the pre-registration row, so this must come after the
        // function has run. An empty value converts to 0.
        const qint64 id = framework::RetornaCampo(u"KORVA_VEN.ENTIDADE_PRE_CADASTRO"_s, u"ID_ENTIDADE"_s,
                                                  u"ID_ENTIDADE_PRE_CADASTRO"_s, {}, pre)
                              .toLongLong();
        // The global must point to this form while it is shown, because the role forms reach their
        // hub through it and raise an error when it is null.
        F_Entidade2_Detalhe = ui::Form::Create<TF_Entidade2_Detalhe>(this);
        ui::FreeAtExit libera(&F_Entidade2_Detalhe);
        F_Entidade2_Detalhe->PreparaDetalhe(id, false);
        F_Entidade2_Detalhe->situacao = u"A"_s;
        F_Entidade2_Detalhe->ShowModal();
    } catch (const platform::Abort&) {
    } catch (const platform::Error& e) {
        // The refresh has to come before the raise, which leaves the method. An Abort is caught
        // ahead of this handler and dropped, so it shows no message and goes on to the refresh at
        // the end.
        Localiza();
        platform::raise(u"Falha ao efetivar Pré Cadastro de Cliente.\r"_s + e.message());
    }
    Localiza();
}

// The dialog that takes the cancellation reason. It writes nothing itself: Cancelar reads Motivo
// after a result of mrOk.
TF_PreCadastroEntidadeMotivoCancelamento::TF_PreCadastroEntidadeMotivoCancelamento(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(u"F_PreCadastroEntidadeMotivoCancelamento"_s);
    SetCaption(u"Motivo Cancelamento Pré Cadastro de Cliente"_s);
    B_Confirmar = framework::Botao(ToolBar1, "B_Confirmar", u"&Confirmar"_s, u"ok"_s);
    ToolBar1->buttons()->insertWidget(ToolBar1->buttons()->indexOf(B_Sair), B_Confirmar);
    B_Confirmar->OnClick = [this](QObject*) { ConfirmaMotivoCancelamento(); };
    auto* confirmar = PopupMenu3->AddItem(u"Confirmar1"_s, u"&Confirmar"_s, QString(), this);
    // The menu item clicks the button instead of calling the method, so both take the same path.
    confirmar->OnClick = [this](QObject*) { B_Confirmar->Click(); };
    ClientLayout()->addWidget(new ui::Label(u"Motivo Cancelamento"_s, Client()));
    Motivo = new ui::Memo(Client());
    Motivo->setObjectName(u"Motivo"_s);
    ClientLayout()->addWidget(Motivo, 1);
    // Leaving gives mrCancel, which makes Cancelar undo the edit it opened.
    B_Sair->OnClick = [this](QObject*) { SetModalResult(ui::mrCancel); };
    // Letters a-z typed become capitals.
    QObject::connect(Motivo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Motivo->Text();
        QString u = t;
        // Only plain a to z are changed, so "ação" becomes "AçãO". One character replaces one
        // character, which keeps the length and therefore the saved cursor position valid.
        for (QChar& c : u)
            if (c >= u'a' && c <= u'z') c = c.toUpper();
        if (u != t) {
            QTextCursor cursor = Motivo->textCursor();
            const int pos = cursor.position();
            // SetText would raise textChanged again and re-enter this handler; the blocker stops
            // that until the cursor is back in place, which SetText would otherwise lose.
            const QSignalBlocker bloqueio(Motivo);
            Motivo->SetText(u);
            cursor = Motivo->textCursor();
            cursor.setPosition(pos);
            Motivo->setTextCursor(cursor);
        }
    });
    resize(480, 260);
}

void TF_PreCadastroEntidadeMotivoCancelamento::FormShow()
{
    TF_Single_Form5::FormShow();
    Motivo->SetText(QString());
    Motivo->setFocus();
}

// Checks the reason and asks for confirmation. The two raises leave before a modal result is set,
// so the dialog stays open with the text for correction.
void TF_PreCadastroEntidadeMotivoCancelamento::ConfirmaMotivoCancelamento()
{
    const QString motivo = Motivo->Text().trimmed();
    if (motivo.isEmpty()) platform::raise(u"ATENÇÃO! O Motivo de Cancelamento deve ser preenchido. Por favor verifique."_s);
    // The length is counted after trimming, so "  ERRO  " counts as 4 and is refused, while
    // exactly 10 characters pass.
    if (motivo.size() < 10)
        platform::raise(u"ATENÇÃO! O Motivo de Cancelamento deve conter no mínimo 10 (dez) caracteres. Por favor verifique."_s);
    if (ui::Dialogs::MessageDlg(u"Deseja Confirmar o cancelamento do Pré Cadastro de Cliente?"_s, ui::MsgDlgType::Confirmation,
                                ui::mbOKCancel) == ui::mrOk) {
        SetModalResult(ui::mrOk);
        return;
    }
    // Declining the question does not return to the text: the reason is cleared and the dialog
    // closes with mrCancel, so the pre-registration stays pending.
    Motivo->SetText(QString());
    SetModalResult(ui::mrCancel);
}

} // namespace korva::partners
