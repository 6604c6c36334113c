// "Espécie Cobrança" and "Instrução Cobrança" of the customer form's
// "Preferências": the species the customer may be collected by (one of them
// the default) and the instructions printed on its slips. Their dialogs write
// the row at once and leave the commit to the partner form's transaction.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Keeps two child lists of the customer, each with a cached query, a grid page and a modal dialog
// on the current row. A list action first has the customer row stored, then abreDialogo appends or
// edits the child row and shows the dialog. Saving posts the row, runs an optional check over the
// whole list and applies the cached change; a failure puts the row back into edit. The dialogs
// work directly on the tab's queries, so the tab has to exist before them and outlive them.
const QString kTag = u"/*PRG#4358*/"_s;

QString tipoCobranca(const QString& coluna)
{
    // Codes other than the three named, NULL included, read as "À Vista". The list and the species
    // dialog share this expression, so a row shows the same text before and after it is read
    // again.
    return u"CASE %1 WHEN 'CO' THEN 'Cobrança' WHEN 'CA' THEN 'Carteira' WHEN 'CH' THEN 'Cheque-Pré' ELSE 'À Vista' END"_s.arg(coluna);
}

// Opens a collection dialog on a new or the current row of its list.
template <class D>
void abreDialogo(TF_Entidade2_Cliente& c, db::Query& q, bool novo)
{
    auto* d = ui::Form::Create<D>(c);
    ui::FreeAtExit libera(d);
    // The row enters insert or edit only after the dialog is built, so a failure while building it
    // leaves no row half open.
    if (novo) q.Append();
    else q.Edit();
    d->ShowModal();
    // A saved row has already been posted and is not touched. One still in edit means the dialog
    // was left without saving, and its changes are dropped.
    if (Editando(q)) q.Cancel();
}

} // namespace

// ---- the dialogs -------------------------------------------------------------------------

TF_Cliente_Cobranca::TF_Cliente_Cobranca(TF_Entidade2_Cliente& cliente, db::Query& lista)
    : TF_DetalheProprio(&cliente, lista), c_(cliente), q_(lista)
{
    B_Novo->OnClick = [this](QObject*) {
        // Takes the focus from the edit first, so that what is being typed reaches the row before
        // it is saved.
        SetActiveControl(nullptr);
        // A row that cannot be saved stays on screen, and no new one is appended over it.
        if (Editando(q_) && !GravaComMensagem()) return;
        q_.Append();
        if (Codigo) Codigo->Edit->setFocus(Qt::OtherFocusReason);
    };
}

bool TF_Cliente_Cobranca::AplicaAlteracoes()
{
    try {
        if (Editando(q_)) {
            // The row is posted before the check because the check walks through the list, and
            // this row has to count with its new values.
            q_.Post();
            if (AposPostar && !AposPostar()) {
                // The check returned to this row, so it can be reopened for correction. Nothing
                // has been applied yet.
                q_.Edit();
                return false;
            }
        }
        q_.ApplyUpdates();
    } catch (...) {
        // A post that failed leaves the row in edit and needs nothing. When ApplyUpdates failed,
        // the row was already posted, so it is reopened to let the user correct it and save again.
        // The exception then goes on to the caller.
        if (q_.Active() && !Editando(q_) && !q_.IsEmpty()) q_.Edit();
        throw;
    }
    // Reached only once the changes were applied; it ends their pending state in the cache. The
    // transaction itself is not committed here.
    q_.CommitUpdates();
    return true;
}

void TF_Cliente_Cobranca::B_GravaClick(QObject*)
{
    SetActiveControl(nullptr);
    // The dialog closes only after a successful save; otherwise it stays open with the row.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

void TF_Cliente_Cobranca::FormShow()
{
    TF_DetalheProprio::FormShow();
    // Codigo is set by the derived dialogs, not by this class, so it is tested before use.
    if (Codigo) {
        Codigo->Atualiza();
        Codigo->Edit->setFocus(Qt::OtherFocusReason);
    }
}

// Code, search and description of a collection register.
CampoTela TF_Cliente_Cobranca::campoCodigo(const QString& rotulo, const QString& campo, const QString& pesquisa,
                                          const QString& botao, std::function<void()> aoSair)
{
    // Both dialogs give their code field the same names, DBEdit3 and DBText1, and find it by them
    // afterwards. The exit is wrapped because the field passes itself to its handler while the
    // dialogs' handlers take no argument.
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 80,
            .codigo = {.pesquisar = [pesquisa] { return PesquisaCodigo(pesquisa, false, 2); },
                       .aoSair = [aoSair = std::move(aoSair)](CampoCodificado&) { aoSair(); }, .nomeBotao = botao,
                       .nomeDescricao = u"DBText1"_s}};
}

TF_Entidade2_Cliente_Detalhe_Especie_Cobranca::TF_Entidade2_Cliente_Detalhe_Especie_Cobranca(TF_Entidade2_Cliente& c)
    : TF_Cliente_Cobranca(c, c.Abas->Cobranca->Q_Especie_Cobranca)
{
    setObjectName(u"F_Entidade2_Cliente_Detalhe_Especie_Cobranca"_s);
    SetCaption(u"Detalhes Espécie Cobrança "_s);
    // The tab owns the query and the data source this dialog shows, so c.Abas->Cobranca must
    // already be set when the dialog is created.
    AbaCobranca& a = *c.Abas->Cobranca;
    Campos = std::make_unique<LinhasCampos>(Client(), &a.DS_Especie_Cobranca, std::initializer_list<CampoTela>{
        campoCodigo(u"Espécie"_s, u"ID_ESPECIE_COBRANCA"_s,
                    u"SELECT descricao \"Descrição\", id_especie_cobranca \"Código\" FROM KORVA_FIN.ESPECIE_COBRANCA"_s,
                    u"b_especie"_s, [this] { DBEdit3Exit(); }),
        {.rotulo = u"Padrão"_s, .campo = u"PADRAO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
    });
    Codigo = Campos->codificado(u"DBEdit3"_s);
    // Runs between post and apply, so a second default species is found before it is written to
    // the database.
    AposPostar = [&a] { return a.ValidaEspeciePadrao(); };
    resize(460, 160);
}

void TF_Entidade2_Cliente_Detalhe_Especie_Cobranca::DBEdit3Exit()
{
    db::Query e;
    e.SQL().SetText(u"SELECT DESCRICAO, "_s + tipoCobranca(u"TIPO"_s) +
                    u" TIPO_COBRANCA FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ID"_s);
    bool numero = false;
    // The edit's text is read rather than the row's field. Text that is no whole number, such as
    // "12a" or an empty one, is bound as NULL, finds no species and so blanks the description and
    // type.
    const qint64 id = Codigo->Edit->text().trimmed().toLongLong(&numero);
    e.ParamByName(u"ID"_s).SetValue(numero ? QVariant(id) : QVariant());
    e.Open();
    const QString descricao = e.IsEmpty() ? QString() : Campo(e, "DESCRICAO").AsString();
    // These two columns come from the joined species table and are not written back. Filling them
    // here lets the grid show the new species without reading the list again.
    if (Editando(q_)) {
        Campo(q_, "DESCRICAO_ESPECIE_COBRANCA").SetAsString(descricao);
        Campo(q_, "TIPO_COBRANCA").SetAsString(e.IsEmpty() ? QString() : Campo(e, "TIPO_COBRANCA").AsString());
    }
    Codigo->Descricao->SetCaption(descricao);
}

TF_Entidade2_Cliente_Itens_Instrucao_Cobranca::TF_Entidade2_Cliente_Itens_Instrucao_Cobranca(TF_Entidade2_Cliente& c)
    : TF_Cliente_Cobranca(c, c.Abas->Cobranca->Q_Instrucao_Cliente)
{
    setObjectName(u"F_Entidade2_Cliente_Itens_Instrucao_Cobranca"_s);
    SetCaption(u"Itens das Instruções de Cobrança"_s);
    AbaCobranca& a = *c.Abas->Cobranca;
    Campos = std::make_unique<LinhasCampos>(Client(), &a.DS_Instrucao_Cliente, std::initializer_list<CampoTela>{
        campoCodigo(u"Instrução"_s, u"CODIGO_INSTRUCAO_COBRANCA"_s,
                    u"SELECT descricao \"Descrição\", codigo_instrucao_cobranca \"Código\" FROM KORVA_FIN.INSTRUCAO_COBRANCA"_s,
                    u"b_familia"_s, [this] { DBEdit3Exit(); }),
        {.rotulo = u"Complemento"_s, .campo = u"COMPLEMENTO"_s, .nome = u"DBEdit5"_s, .tamanho = 200},
    });
    Codigo = Campos->codificado(u"DBEdit3"_s);
    DBEdit5 = Campos->get<ui::DBEdit>("DBEdit5");
    // The filter is needed because the complement may have to be disabled before Tab moves the
    // focus on to it.
    Codigo->Edit->installEventFilter(this);
    resize(520, 160);
}

bool TF_Entidade2_Cliente_Itens_Instrucao_Cobranca::eventFilter(QObject* watched, QEvent* e)
{
    if (Codigo && watched == Codigo->Edit && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The filter sees the key before the edit does, so the complement is already enabled or
        // disabled when the focus moves. The call goes through ui::guarded because Qt does not
        // support exceptions thrown out of an event handler.
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab) ui::guarded([this] { DBEdit3Exit(); });
    }
    // The key is passed on, so Tab still does its usual work after the lookup.
    return TF_Cliente_Cobranca::eventFilter(watched, e);
}

void TF_Entidade2_Cliente_Itens_Instrucao_Cobranca::DBEdit3Exit()
{
    // Taken from the edit, since on a Tab press the typed code may not have reached the row yet.
    const QString codigo = Codigo->Edit->text().trimmed();
    const QVariant descricao =
        codigo.isEmpty() ? QVariant()
                         : RetornaCampo(u"KORVA_FIN.INSTRUCAO_COBRANCA"_s, u"DESCRICAO"_s, u"CODIGO_INSTRUCAO_COBRANCA"_s, {}, codigo);
    // DESCRICAO is a joined column kept for the grid; the row itself stores only the code and the
    // complement.
    if (Editando(q_)) Campo(q_, "DESCRICAO").SetValue(descricao);
    Codigo->Descricao->SetCaption(descricao.toString());
    const QString tipo =
        codigo.isEmpty() ? QString()
                         : RetornaCampo(u"KORVA_FIN.INSTRUCAO_COBRANCA"_s, u"TIPO_COMPLEMENTO"_s, u"CODIGO_INSTRUCAO_COBRANCA"_s, {}, codigo)
                               .toString();
    // Only type V closes the complement. An empty or unknown code gives an empty type and leaves
    // it open.
    const bool livre = tipo != u"V"_s;
    DBEdit5->setEnabled(livre);
    ui::SetColor(DBEdit5, livre ? ui::clWindow() : ui::clMenu());
}

void TF_Entidade2_Cliente_Itens_Instrucao_Cobranca::FormShow()
{
    TF_Cliente_Cobranca::FormShow();
    // Sets the complement's state for the row being opened; otherwise an existing instruction of
    // type V would show it open until the code field was left.
    DBEdit3Exit();
    Codigo->Edit->setFocus(Qt::OtherFocusReason);
}

// ---- the two lists -----------------------------------------------------------------------

AbaCobranca::AbaCobranca(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas)
    : c(cliente), DS_Especie_Cobranca(&Q_Especie_Cobranca), DS_Instrucao_Cliente(&Q_Instrucao_Cliente)
{
    // The description, type and "Sim"/"Não" text are computed by the query for the grid. The
    // dialog's exit and BeforePost keep them right for rows changed since the list was read.
    Q_Especie_Cobranca.SQL().SetText(kTag + u" SELECT EC.*, E.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, E.PERMITE_PADRAO,\n"
                                            "       %1 TIPO_COBRANCA,\n"
                                            "       CASE EC.PADRAO WHEN 1 THEN 'Sim' ELSE 'Não' END DESCRICAO_PADRAO\n"
                                            "  FROM KORVA_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
                                            "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA\n"
                                            " WHERE EC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                            " ORDER BY E.DESCRICAO"_s.arg(tipoCobranca(u"E.TIPO"_s)));
    Q_Especie_Cobranca.SetCachedUpdates(true);
    Q_Especie_Cobranca.SetUpdateObject(&Upd_Especie_Cobranca);
    // Both column lists leave out the joined and computed columns, which exist only for display.
    // CODIGO_CLIENTE is in the first list alone.
    DeclaraEscrita(Upd_Especie_Cobranca, u"KORVA_FIN.ESPECIE_COBRANCA_CLIENTE"_s, u"ID_ESPECIE_COBRANCA_CLIENTE"_s,
                   {u"CODIGO_CLIENTE"_s, u"ID_ESPECIE_COBRANCA"_s, u"PADRAO"_s}, {u"ID_ESPECIE_COBRANCA"_s, u"PADRAO"_s});
    Q_Especie_Cobranca.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_ESPECIE_COBRANCA_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_FIN.sq_especie_cobranca_cliente"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        // Starts as not default, so that adding a species does not by itself compete with the
        // present default.
        Campo(q, "PADRAO").SetAsInteger(0);
    };
    Q_Especie_Cobranca.BeforePost = [](db::DataSet& q) {
        const bool padrao = Campo(q, "PADRAO").AsInteger() == 1;
        // Whatever is not 1 is stored as 0, a NULL included, so the column holds just the two
        // values that the check box and ValidaEspeciePadrao work with.
        if (!padrao) Campo(q, "PADRAO").SetAsInteger(0);
        Campo(q, "DESCRICAO_PADRAO").SetAsString(padrao ? u"Sim"_s : u"Não"_s);
        db::Query e;
        e.SQL().SetText(u"SELECT DESCRICAO, PERMITE_PADRAO FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ID"_s);
        e.ParamByName(u"ID"_s).SetValue(Valor(q, "ID_ESPECIE_COBRANCA"));
        e.Open();
        // A species may be the default only if its own register permits it. This is tested on each
        // post, so it also covers an existing row whose mark or species was changed.
        if (!e.IsEmpty() && padrao && Campo(e, "PERMITE_PADRAO").AsInteger() == 0) {
            ui::Dialogs::MessageDlg(u"A Espécie de cobrança "_s + Campo(q, "ID_ESPECIE_COBRANCA").AsString() + u" - "_s +
                                        Campo(e, "DESCRICAO").AsString() +
                                        u", não possui permissão para ser utilizada como padrão! Por favor, verifique!"_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            // Stops the post after the message; AplicaAlteracoes lets the exception through and
            // nothing is applied.
            throw platform::Abort();
        }
    };

    // The left join keeps an instruction in the list even if its register row is gone; its
    // description is then empty. Sorting by key shows the instructions in the order of their
    // sequence numbers.
    Q_Instrucao_Cliente.SQL().SetText(kTag + u" SELECT IC.CODIGO_CLIENTE, C.RAZAO_SOCIAL, IC.CODIGO_INSTRUCAO_COBRANCA, I.DESCRICAO,\n"
                                             "       IC.COMPLEMENTO, IC.ID_INSTRUCAO_CLIENTE\n"
                                             "  FROM KORVA_FIN.INSTRUCAO_CLIENTE IC\n"
                                             "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = IC.CODIGO_CLIENTE\n"
                                             "  LEFT JOIN KORVA_FIN.INSTRUCAO_COBRANCA I ON I.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA\n"
                                             " WHERE IC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                             " ORDER BY IC.ID_INSTRUCAO_CLIENTE"_s);
    Q_Instrucao_Cliente.SetCachedUpdates(true);
    Q_Instrucao_Cliente.SetUpdateObject(&Upd_Instrucao_Cliente);
    DeclaraEscrita(Upd_Instrucao_Cliente, u"KORVA_FIN.INSTRUCAO_CLIENTE"_s, u"ID_INSTRUCAO_CLIENTE"_s,
                   {u"CODIGO_CLIENTE"_s, u"CODIGO_INSTRUCAO_COBRANCA"_s, u"COMPLEMENTO"_s},
                   {u"CODIGO_INSTRUCAO_COBRANCA"_s, u"COMPLEMENTO"_s});
    // The key comes from the sequence and the customer from the form's current row, so the
    // customer must have its code before an instruction is added.
    Q_Instrucao_Cliente.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_INSTRUCAO_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_INSTRUCAO_CLIENTE"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
    };

    TsEspecieCobranca = paginas->AddSheet(u"TsEspecieCobranca"_s, u"Espécie Cobrança"_s);
    DBGrid7 = GradeDaPagina(TsEspecieCobranca, &DS_Especie_Cobranca, u"DBGrid7"_s,
                            {{u"ID_ESPECIE_COBRANCA"_s, u"Espécie"_s, 70}, {u"DESCRICAO_ESPECIE_COBRANCA"_s, u"Descrição"_s, 260},
                             {u"TIPO_COBRANCA"_s, u"Tipo"_s, 100}, {u"DESCRICAO_PADRAO"_s, u"Padrão"_s, 70}});
    Especies = new ListaDependente(TsEspecieCobranca, DBGrid7, Q_Especie_Cobranca,
                                   {.sufixo = u"_especie"_s, .sufixoMenu = u"5"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Especies->Adiciona->setObjectName(u"SpeedButton11"_s);
    Especies->Modifica->setObjectName(u"SpeedButton12"_s);
    Especies->Exclui->setObjectName(u"SpeedButton13"_s);
    Especies->Adiciona1->setObjectName(u"MenuItem1"_s);
    Especies->Modifica1->setObjectName(u"MenuItem2"_s);
    Especies->Exclui1->setObjectName(u"MenuItem3"_s);
    // Species use their own rule for storing the customer first, both here and before a deletion;
    // the instructions below call GravaClienteAntes directly.
    Especies->GravaPai = [this] { return gravaClienteEspecie(); };
    Especies->AbreRegistro = [this](bool novo) {
        abreDialogo<TF_Entidade2_Cliente_Detalhe_Especie_Cobranca>(c, Q_Especie_Cobranca, novo);
    };
    Especies->PodeExcluir = [this] { return gravaClienteEspecie(); };
    qobject_cast<QHBoxLayout*>(TsEspecieCobranca->layout())->addLayout(Especies->botoes());

    TsInstrucaoCobranca = paginas->AddSheet(u"TsInstrucaoCobranca"_s, u"Instrução Cobrança"_s);
    DBGrid6 = GradeDaPagina(TsInstrucaoCobranca, &DS_Instrucao_Cliente, u"DBGrid6"_s,
                            {{u"CODIGO_INSTRUCAO_COBRANCA"_s, u"Instrução"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 260},
                             {u"COMPLEMENTO"_s, u"Complemento"_s, 200}});
    Instrucoes = new ListaDependente(TsInstrucaoCobranca, DBGrid6, Q_Instrucao_Cliente,
                                     {.sufixo = u"_instrucao"_s, .sufixoMenu = u"4"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Instrucoes->Adiciona->setObjectName(u"SpeedButton7"_s);
    Instrucoes->Modifica->setObjectName(u"SpeedButton9"_s);
    Instrucoes->Exclui->setObjectName(u"SpeedButton10"_s);
    Instrucoes->Adiciona1->setObjectName(u"Adiciona3"_s);
    Instrucoes->Modifica1->setObjectName(u"Modifica3"_s);
    Instrucoes->Exclui1->setObjectName(u"Exclui3"_s);
    Instrucoes->GravaPai = [this] { return GravaClienteAntes(c, true); };
    Instrucoes->AbreRegistro = [this](bool novo) {
        abreDialogo<TF_Entidade2_Cliente_Itens_Instrucao_Cobranca>(c, Q_Instrucao_Cliente, novo);
    };
    Instrucoes->PodeExcluir = [this] { return GravaClienteAntes(c, true); };
    qobject_cast<QHBoxLayout*>(TsInstrucaoCobranca->layout())->addLayout(Instrucoes->botoes());
}

AbaCobranca::~AbaCobranca()
{
    // Both lists are closed before the members they use are destroyed.
    Q_Especie_Cobranca.Close();
    Q_Instrucao_Cliente.Close();
}

void AbaCobranca::Abre()
{
    // A code of 0 becomes NULL, which matches no row, so the lists open empty.
    const QVariant codigo = c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant();
    for (db::Query* q : {&Q_Especie_Cobranca, &Q_Instrucao_Cliente}) {
        q->Close();
        q->ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo);
        q->Open();
    }
}

// The species list stores the customer row when its collection postal code
// and head-office CNPJ pass (a foreign new partner needs only the CNPJ); a new
// row that was not stored stops the action.
bool AbaCobranca::gravaClienteEspecie()
{
    db::Query& q = c.qryCliente;
    // With no pending change in the customer there is nothing to store, and the list action may go
    // on.
    if (!Editando(q)) return true;
    const bool novo = q.State() == db::DataSetState::Insert;
    const bool cep = c.ValidaCEPCobranca(Campo(q, "CEP_COBRANCA").AsString().trimmed());
    const bool estrangeiro = Campo(c.Hub().qryEntidade, "TIPO_ENTIDADE").AsString() == u"E"_s;
    // A foreign partner passes without a valid postal code only while new; once stored, it needs
    // one too. The CNPJ is tested last, and not at all if the first part fails.
    if ((cep || (estrangeiro && novo)) && c.ValidaCNPJMatriz()) return GravaClienteAntes(c, false);
    // For an existing customer whose checks fail, the action continues with the customer row still
    // in edit, since the child rows already have a stored parent. A new one has none yet and
    // returns false.
    return !novo;
}

bool AbaCobranca::ValidaEspeciePadrao()
{
    auto& q = Q_Especie_Cobranca;
    // Remembered before the walk, which moves the query away from the row just posted.
    const QVariant especie = Valor(q, "ID_ESPECIE_COBRANCA");
    int padrao = 0;
    bool valida = true;
    for (q.First(); !q.Eof(); q.Next()) {
        if (Campo(q, "PADRAO").AsInteger() == 1) ++padrao;
        // The walk stops at the second default: marks of 1, 0, 1 warn on the third row, while 0,
        // 0, 0 passes, as a default is not required.
        if (padrao > 1) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: É permitido informar apenas 1 (uma) Espécie de Cobrança como padrão! Por favor verifique."_s,
                                    ui::MsgDlgType::Warning, ui::mbOK);
            valida = false;
            break;
        }
    }
    // Returns to the posted row on success and on failure alike, because AplicaAlteracoes reopens
    // whichever row is current.
    q.Locate(u"ID_ESPECIE_COBRANCA"_s, especie);
    return valida;
}

} // namespace korva::partners
