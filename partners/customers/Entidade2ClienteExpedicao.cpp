// The customer row's billing, expedition and point-of-sale settings:
// price-table type, billing type and file, label and expedition-file layouts,
// ICMS-ST anticipation, fixed due days, freight, and the "ECF" tab.
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "platform/core/Error.h"
#include "platform/ui/DBCheckGroup.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// To the database this is an ordinary block comment, so putting it in front of a statement changes
// neither its meaning nor its result.
const QString kTag = u"/*PRG#4358*/"_s;

// Describes a coded field whose search needs nothing beyond a table, its key column and its
// description column. The description doubles as the LIKE filter, so the search goes by name and
// not by code.
CampoTela simples(const QString& rotulo, const char* campo, const char* nome, const QString& tabela, const QString& descricao,
                  const QString& chave, const char* botao, const char* campoDescricao = "")
{
    // The placeholders are filled as %1 description, %2 key, %3 table, with %1 used twice. For
    // "Tipo Tabela" the text becomes SELECT Descricao "Descrição", ID_TIPO_TABELA "Código" FROM
    // KORVA_VEN.Tipo_Tabela WHERE Descricao LIKE :wordsearch. The names go into the SQL as text,
    // so they must be fixed identifiers from this code and not user input.
    return {.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo, .nome = QString::fromLatin1(nome),
            .largura = 70,
            .codigo = {.pesquisa = kTag + u" SELECT %1 \"Descrição\", %2 \"Código\" FROM %3 WHERE %1 LIKE :wordsearch"_s.arg(descricao, chave, tabela),
                       .tabela = tabela, .descricao = descricao, .chave = chave, .nomeBotao = QString::fromLatin1(botao),
                       .campoDescricao = QString::fromLatin1(campoDescricao)}};
}

} // namespace

// Only builds and binds the controls; the freight list is read and the enabled states are set in
// Abre, once there is a customer row. Three pages go into the inner control received here, while
// "ECF" goes into the form's own PageControl1, which is why Abre shows or hides it there.
AbaExpedicao::AbaExpedicao(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas) : c(cliente), DS_ModalidadeFrete(&Q_ModalidadeFrete)
{
    // One data source serves every bound control below, so they all edit the same pending customer
    // row and are stored or cancelled together with it.
    auto* ds = &c.dsCliente;
    // Coded references and switches on an inner page of "Preferências" of their own: above the
    // inner pages they made the tab taller than the buyer's screen.
    TsFaturamento = paginas->AddSheet(u"TsFaturamento"_s, u"Faturamento e Expedição"_s);
    auto* w = PainelDaPagina(TsFaturamento);
    // The `nome` strings are also lookup keys: codificado, get, controle and insereApos find the
    // controls by them, here and in Abre. Renaming one means changing its lookups as well.
    Campos = std::make_unique<LinhasCampos>(w, ds, std::initializer_list<CampoTela>{
        simples(u"Tipo Tabela"_s, "ID_TIPO_TABELA", "DBETIPOTAB", u"KORVA_VEN.Tipo_Tabela"_s, u"Descricao"_s, u"ID_TIPO_TABELA"_s,
                "b_tipo_tabela"),
        simples(u"Tipo Faturamento"_s, "ID_TIPO_FATURAMENTO", "dbeTipoFaturamento", u"KORVA_VEN.Tipo_Faturamento"_s, u"Descricao"_s,
                u"Id_Tipo_Faturamento"_s, "b_TipoFaturamento", "DESCRICAO_TIPO_FATURAMENTO"),
        [] {
            // The operator search, as the layouts below.
            CampoTela c = simples(u"Arquivo Exportar Faturamento"_s, "ID_ARQUIVO_FATURAMENTO", "edtArquivoExportarFaturamento",
                                  u"KORVA_VEN.ARQUIVO_FATURAMENTO"_s, u"DESCRICAO"_s, u"ID_ARQUIVO_FATURAMENTO"_s,
                                  "btnArquivoExportarFaturamento", "DESCRICAO_ARQUIVO_FATURAMENTO");
            // This lambda captures nothing, so `c` is the local field description and not the form
            // reference held by the tab. Only the search is replaced; table, key and description
            // columns stay as `simples` set them.
            c.codigo.pesquisar = [] {
                return PesquisaCodigo5(kTag + u" SELECT ID_ARQUIVO_FATURAMENTO \"Código\", DESCRICAO \"Descrição\""
                                              " FROM KORVA_VEN.ARQUIVO_FATURAMENTO ORDER BY DESCRICAO"_s,
                                       1, 1, Operador::Finalizado);
            };
            return c;
        }(),
        {.rotulo = u"Layout Etiqueta"_s, .campo = u"LAYOUT_ETQ_CLIENTE_EXPEDICAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBE_LayoutEtiqueta"_s,
         .largura = 70,
         .codigo = {.pesquisar = [] {
                        // The list offers active layouts only, but a code can also be typed
                        // straight into the edit. LayoutEtiquetaExit therefore checks existence
                        // and activity again when the field is left.
                        return PesquisaCodigo5(kTag + u" SELECT ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.LAYOUT_EXP"
                                                      " WHERE ativo = 1"_s,
                                               1, 1, Operador::Finalizado);
                    },
                    .aoSair = [this](CampoCodificado&) { LayoutEtiquetaExit(); }, .nomeBotao = u"Btn_LayoutEtiqueta"_s,
                    .campoDescricao = u"LAYOUT_ETQ_CLIENTE_DESCRICAO"_s}},
        {.rotulo = u"Enviar Arquivo Da Expedição por e-mail no Faturamento"_s, .campo = u"ENVIAR_ARQUIVO_EXPEDICAO_EMAIL"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCHK_enviaemail"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Layout Arquivo"_s, .campo = u"ID_LAYOUT_ARQUIVO_EXP_REC"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit_LayoutExpedicao"_s,
         .largura = 70,
         .codigo = {.pesquisar = [] {
                        // Both conditions, active and meant for expedition, are tested again in
                        // LayoutExpedicaoExit for typed codes. A change to one of the two places
                        // has to be made in the other.
                        return PesquisaCodigo5(kTag + u" SELECT ID_LAYOUT_ARQUIVO_EXP_REC \"Código\", DESCRICAO \"Descrição\""
                                                      " FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE expedicao = 1 AND ativo = 1"_s,
                                               1, 1, Operador::Finalizado);
                    },
                    .aoSair = [this](CampoCodificado&) { LayoutExpedicaoExit(); }, .nomeBotao = u"btn_LayoutExpedicao"_s,
                    .campoDescricao = u"DESCRICAO_LAYOUT"_s}},
        {.rotulo = u"Não calcula Antecipação do ICMS ST"_s, .campo = u"CALCULA_ICMSST_ANTECIPADO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCkB_Calcula_Icmsst_Antecipado"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Motivo"_s, .campo = u"MOTIVO_ICMSST_ANTECIPADO"_s, .tipo = TipoCampo::Opcoes, .nome = u"RdG_MotivoAntecipacaoICMSST"_s,
         .mesmaLinha = true, .itens = {u"Possui Liminar"_s, u"Envia Guia Paga"_s}, .valores = {u"0"_s, u"1"_s}, .colunas = 2},
        {.rotulo = u"Liminar para excluir o ICMS da base do PIS/COFINS"_s, .campo = u"LIMINAR_EXCLUIR_ICMS_BASE_PIS"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCHK_LiminarExcluirICMS"_s, .valores = {u"1"_s, u"0"_s}},
    });
    // These three are kept as members because the exit handlers and Abre need their edit, button
    // or description label later on.
    TipoTabela = Campos->codificado(u"DBETIPOTAB"_s);
    LayoutEtiqueta = Campos->codificado(u"DBE_LayoutEtiqueta"_s);
    LayoutExpedicao = Campos->codificado(u"DBEdit_LayoutExpedicao"_s);
    b_cad_tipo_tabela = Botao(w, u"b_cad_tipo_tabela"_s, u"Cadastrar Tipo de Tabela"_s);
    Campos->insereApos(u"b_tipo_tabela"_s, b_cad_tipo_tabela); // after the search button, not between it and its edit
    b_cad_tipo_tabela->OnClick = [this](QObject*) {
        auto* f = ui::Form::Create<TF_Tipo_Tabela>(nullptr);
        // The guard must be a named variable: it frees the form when the lambda ends, after
        // ShowModal has returned. An unnamed temporary would free it before it was shown.
        ui::FreeAtExit libera(f);
        f->ShowModal();
    };
    DBCHK_enviaemail = Campos->get<ui::DBCheckBox>("DBCHK_enviaemail");
    // Follows the user's clicks on the box; for a row that has just been opened, Abre sets the
    // same state from the field's value.
    DBCHK_enviaemail->OnClick = [this](QObject*) { HabilitaLayoutExpedicao(DBCHK_enviaemail->isChecked()); };
    auto* icms = Campos->get<ui::DBCheckBox>("DBCkB_Calcula_Icmsst_Antecipado");
    RdG_MotivoAntecipacaoICMSST = Campos->get<ui::DBRadioGroup>("RdG_MotivoAntecipacaoICMSST");
    // Besides enabling the reason, unticking resets a stored one to 0. A blank reason is left
    // alone, so the click does not put the row into edit mode merely for that, and Edit is called
    // only when the row is not being edited already.
    icms->OnClick = [this, icms](QObject*) {
        HabilitaMotivoAntecipacaoICMSST(icms->isChecked());
        if (!icms->isChecked() && !Campo(c.qryCliente, "MOTIVO_ICMSST_ANTECIPADO").AsString().trimmed().isEmpty()) {
            if (!Editando(c.qryCliente)) c.qryCliente.Edit();
            Campo(c.qryCliente, "MOTIVO_ICMSST_ANTECIPADO").SetAsInteger(0);
        }
    };

    // "Dias Fixos de Vencimento".
    tbDiasFixos = paginas->AddSheet(u"tbDiasFixos"_s, u"Dias Fixos de Vencimento"_s);
    auto* vd = new QVBoxLayout(tbDiasFixos);
    chkDiasFixos = Liga(new ui::DBCheckBox(u"Utiliza Dias Fixos de Vencimento"_s, tbDiasFixos), ds, "UTILIZA_DIAS_FIXOS_VENCIMENTO", "chkDiasFixos");
    // The column holds "1" or "0" as text, so both values have to be given for the box to map its
    // state to the field.
    chkDiasFixos->ValueChecked = u"1"_s;
    chkDiasFixos->ValueUnchecked = u"0"_s;
    chkDiasFixos->OnClick = [this](QObject*) { chkDiasFixosClick(); };
    vd->addWidget(chkDiasFixos);
    grbDiasFixos = new ui::GroupBox(QString(), tbDiasFixos);
    grbDiasFixos->setObjectName(u"grbDiasFixos"_s);
    vd->addWidget(grbDiasFixos);
    auto* vg = new QVBoxLayout(grbDiasFixos);
    rdgTipoMes = Liga(new ui::DBRadioGroup(QString(), grbDiasFixos), ds, "TIPO_DIAS_PERMITIDOS", "rdgTipoMes");
    rdgTipoMes->SetItems({u"Dias do Mês Permitidos"_s, u"Dias Semana Permitidos"_s});
    // Values pair with the items by position: the first option stores "M" for days of the month,
    // the second "S" for days of the week. rdgTipoMesClick compares against these letters, so the
    // order and the letters must stay in step.
    rdgTipoMes->Values = {u"M"_s, u"S"_s};
    rdgTipoMes->SetColumns(2);
    rdgTipoMes->OnClick = [this](QObject*) { rdgTipoMesClick(); };
    vg->addWidget(rdgTipoMes);
    auto* hd = new QHBoxLayout;
    edtDiasPermitidos = Liga(new ui::DBEdit(grbDiasFixos), ds, "DIAS_VENCIMENTO_PERMITIDOS", "edtDiasPermitidos");
    // Enough for a full list: 1 to 31 is 9 one-digit and 22 two-digit numbers, 53 digits, plus 30
    // commas, 83 characters in all.
    edtDiasPermitidos->setMaxLength(100);
    // The filter is a member of this tab and is not owned by the edit; it sees each key press
    // before the edit does and can swallow it.
    edtDiasPermitidos->installEventFilter(&filtroDias_);
    hd->addWidget(edtDiasPermitidos, 1);
    hd->addWidget(new ui::Label(u"(Informe valores entre 1 e 31, separados por vírgula)"_s, grbDiasFixos));
    vg->addLayout(hd);
    rdgDiasSemana = new ui::DBCheckGroup(QString(), {u"Dom"_s, u"Seg"_s, u"Ter"_s, u"Qua"_s, u"Qui"_s, u"Sex"_s, u"Sab"_s}, grbDiasFixos, 7);
    rdgDiasSemana->setObjectName(u"rdgDiasSemana"_s);
    rdgDiasSemana->SetDataSource(ds);
    rdgDiasSemana->SetDataField(u"DIAS_SEMANA_PERMITIDOS"_s);
    vg->addWidget(rdgDiasSemana);
    vd->addStretch(1);

    // "Frete".
    Q_ModalidadeFrete.SQL().SetText(kTag + u" SELECT M.*, CASE M.TIPO_TRANSPORTE WHEN 'P' THEN 'Próprio' WHEN 'T' THEN 'Terceiro'"
                                           " WHEN 'X' THEN '-' END TIPO_TRANSPORTE_DESC,\n"
                                           "       SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 100) DESCRICAO_MODALIDADE\n"
                                           "  FROM KORVA_FIS.MODALIDADE_FRETE_NFE M ORDER BY TO_NUMBER(M.CODIGO_MODALIDADE_FRETE::text)"_s);
    TabSheet5 = paginas->AddSheet(u"TabSheet5"_s, u"Frete"_s);
    auto* wf = new QWidget(TabSheet5);
    auto* vf = new QVBoxLayout(TabSheet5);
    vf->addWidget(wf);
    vf->addStretch(1);
    // The list shows DESCRICAO_MODALIDADE, the code and description joined by " - " and cut at 100
    // characters, but stores only the code. The query sorts by the code as a number, so that 10
    // would follow 9; sorted as text it would come before 2.
    Frete = std::make_unique<LinhasCampos>(wf, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Modalidade Frete"_s, .campo = u"CODIGO_MODALIDADE_FRETE"_s, .tipo = TipoCampo::ListaDados, .nome = u"cmdCombobox"_s,
         .largura = 420, .fonteLista = &DS_ModalidadeFrete, .chaveLista = u"CODIGO_MODALIDADE_FRETE"_s,
         .exibeLista = u"DESCRICAO_MODALIDADE"_s},
        {.rotulo = u"Cobrar Frete Venda"_s, .campo = u"COBRAR_FRETE_VENDA"_s, .tipo = TipoCampo::Marca, .nome = u"chkCobrarFreteVenda"_s,
         .valores = {u"1"_s, u"0"_s}},
    });

    // "ECF", when the point-of-sale module is set up.
    tabECF = c.PageControl1->AddSheet(u"tabECF"_s, u"ECF"_s);
    auto* we = new QWidget(tabECF);
    auto* ve = new QVBoxLayout(tabECF);
    ve->addWidget(we);
    ve->addStretch(1);
    ECF = std::make_unique<LinhasCampos>(we, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Exportar para Módulo PDV"_s, .campo = u"EXPORTAR_MODULO_PDV"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbExportarParaModuloPDV"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Desconto Venda ECF"_s, .campo = u"DESCONTO_VENDA_ECF"_s, .tipo = TipoCampo::Valor, .nome = u"edtDescontoVendaECF"_s,
         .largura = 100, .sufixo = u"%"_s},
    });
    cbExportarParaModuloPDV = ECF->get<ui::DBCheckBox>("cbExportarParaModuloPDV");
    edtDescontoVendaECF = ECF->controle(u"edtDescontoVendaECF"_s);
    // OldValue is the value from before the pending edit. With 1 stored, unticking asks
    // permiteDesabilitarECF, and a refusal writes 1 back to the field. A box ticked and unticked
    // within the same edit, with 0 stored, is not asked about.
    cbExportarParaModuloPDV->OnClick = [this](QObject*) {
        // Switching it off once integrated is refused here; the pending exports go when the row is stored.
        if (!cbExportarParaModuloPDV->isChecked() && Campo(c.qryCliente, "EXPORTAR_MODULO_PDV").OldValue().toInt() == 1 &&
            !c.permiteDesabilitarECF()) {
            Campo(c.qryCliente, "EXPORTAR_MODULO_PDV").SetAsInteger(1);
            cbExportarParaModuloPDV->setFocus(Qt::OtherFocusReason);
        }
        // The box is read again instead of reusing the earlier test, because a refusal above has
        // just put the field back to 1.
        habilitaDesabilitaECF(cbExportarParaModuloPDV->isChecked());
    };
}

AbaExpedicao::~AbaExpedicao() { Q_ModalidadeFrete.Close(); }

// Returning true swallows the key, false lets it through to the edit. Only key presses are judged;
// other events take the default path.
bool AbaExpedicao::FiltroDias::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    const QString t = static_cast<QKeyEvent*>(e)->text();
    // Keys such as the arrows or Shift produce no text. They must leave here, since at(0) below
    // needs at least one character.
    if (t.isEmpty()) return false;
    return !DiaPermitidoTecla(t.at(0));
}

// Accepts digits, the comma separator, and the control characters 8 (backspace) and 13 (Enter). So
// "5,10" can be typed, while a semicolon or a space is refused.
bool DiaPermitidoTecla(QChar tecla)
{
    const char16_t k = tecla.unicode();
    return (k >= u'0' && k <= u'9') || k == u',' || k == 8 || k == 13;
}

// Brings the tab in line with the customer row, so c.qryCliente has to be open on that customer
// before the call. The enabled states otherwise change only on clicks, and without this they would
// still be those of the previous customer.
void AbaExpedicao::Abre()
{
    // Closed first so that the list is read afresh and shows changes made to the freight table
    // since the last customer.
    Q_ModalidadeFrete.Close();
    Q_ModalidadeFrete.Open();
    // Only the existence of a row counts, not its contents; LIMIT 1 keeps the check cheap.
    const bool pdv = !consultaVazia(u"SELECT 1 FROM KORVA_PDV.PARAMETRO_EMPRESA LIMIT 1"_s);
    c.PageControl1->SetTabVisible(tabECF, pdv);
    habilitaDesabilitaECF(Campo(c.qryCliente, "EXPORTAR_MODULO_PDV").AsInteger() == 1);
    HabilitaLayoutExpedicao(Campo(c.qryCliente, "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL").AsInteger() == 1);
    HabilitaMotivoAntecipacaoICMSST(Campo(c.qryCliente, "CALCULA_ICMSST_ANTECIPADO").AsInteger() == 1);
    chkDiasFixosClick();
    for (CampoCodificado* k : {TipoTabela, LayoutEtiqueta, LayoutExpedicao}) k->Atualiza();
    // These two have no member pointer, so they are looked up by name and refreshed like the three
    // above.
    Campos->codificado(u"dbeTipoFaturamento"_s)->Atualiza();
    Campos->codificado(u"edtArquivoExportarFaturamento"_s)->Atualiza();
}

bool AbaExpedicao::consultaVazia(const QString& sql)
{
    db::Query q;
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty();
}

// Without the export the discount is read-only and shown in the menu colour, so it looks disabled.
void AbaExpedicao::habilitaDesabilitaECF(bool habilitar)
{
    // The control is held under a more general type, hence the cast. If it is of another class,
    // the read-only step is skipped and only the colour changes.
    auto* e = qobject_cast<ui::DBCurrencyEdit*>(edtDescontoVendaECF);
    if (e) e->SetReadOnly(!habilitar);
    ui::SetColor(edtDescontoVendaECF, habilitar ? ui::clWindow() : ui::clMenu());
    // The state test matters because Abre also comes through here: a row that is only being viewed
    // must not be written to. During an edit, switching the export off sets the discount to 0.
    if (!habilitar && c.qryCliente.State() == db::DataSetState::Edit) Campo(c.qryCliente, "DESCONTO_VENDA_ECF").SetAsFloat(0);
}

// Edit, colour and search button change together, since an enabled button would still let a layout
// be picked for a disabled edit. The stored layout is not touched.
void AbaExpedicao::HabilitaLayoutExpedicao(bool habilita)
{
    LayoutExpedicao->Edit->setEnabled(habilita);
    ui::SetColor(LayoutExpedicao->Edit, habilita ? ui::clWindow() : ui::clMenu());
    LayoutExpedicao->Botao->setEnabled(habilita);
}

void AbaExpedicao::HabilitaMotivoAntecipacaoICMSST(bool habilita) { RdG_MotivoAntecipacaoICMSST->setEnabled(habilita); }

// Disabling the group box also disables what is inside it. The type is then applied again, but a
// child enabled inside a disabled box remains unusable until the box itself is enabled.
void AbaExpedicao::chkDiasFixosClick()
{
    grbDiasFixos->setEnabled(chkDiasFixos->isChecked());
    rdgTipoMesClick();
}

// At most one of the two inputs is enabled: "M" opens the list of days, "S" the weekdays. With no
// type chosen, both are disabled.
void AbaExpedicao::rdgTipoMesClick()
{
    const QString tipo = rdgTipoMes->Value();
    edtDiasPermitidos->setEnabled(tipo == u"M"_s);
    rdgDiasSemana->setEnabled(tipo == u"S"_s);
}

// Checks a typed label layout when the field is left and fills in its description. The tests run
// from cheap to specific: blank, then not a number or unknown, then inactive, and only a code that
// passes them all gets its description written.
void AbaExpedicao::LayoutEtiquetaExit()
{
    db::Query& q = c.qryCliente;
    // Passing through the field while the row is only being viewed must neither change fields nor
    // show messages.
    if (!Editando(q)) return;
    const QString texto = LayoutEtiqueta->Edit->text().trimmed();
    // The row's field and the label are cleared together, so that the description of a previous
    // layout does not remain beside another code.
    auto limpa = [&] {
        Campo(q, "LAYOUT_ETQ_CLIENTE_DESCRICAO").Clear();
        LayoutEtiqueta->Descricao->SetCaption({});
    };
    if (texto.isEmpty()) {
        limpa();
        return;
    }
    bool numero = false;
    const qint64 id = texto.toLongLong(&numero);
    // Text such as "12a" fails the conversion, so no lookup is made and the empty result leads to
    // the same "inexistente" message as an unknown number.
    const QVariant d = numero ? RetornaCampo(u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s, {}, id) : QVariant();
    // Shared by both refusals: message first, then the description is cleared and the focus goes
    // back to the edit for another try.
    auto recusa = [&](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Error, ui::mbOK);
        limpa();
        LayoutEtiqueta->Edit->setFocus(Qt::OtherFocusReason);
    };
    if (Vazio(d)) return recusa(u"Layout ("_s + texto + u") inexistente! Por favor, verifique!"_s);
    if (LayoutExportacaoAtivo(double(id)) == 0) return recusa(u"O Layout ("_s + texto + u") encontra-se inativo! Por favor, verifique! "_s);
    Campo(q, "LAYOUT_ETQ_CLIENTE_DESCRICAO").SetValue(d);
    LayoutEtiqueta->Descricao->SetCaption(d.toString());
}

// Plays the part of LayoutEtiquetaExit for the expedition file layout, but fetches description and
// status in a single query and, on refusal, also clears the code itself.
void AbaExpedicao::LayoutExpedicaoExit()
{
    db::Query& q = c.qryCliente;
    if (!Editando(q)) return;
    const QString texto = LayoutExpedicao->Edit->text().trimmed();
    if (texto.isEmpty()) {
        Campo(q, "DESCRICAO_LAYOUT").Clear();
        LayoutExpedicao->Descricao->SetCaption({});
        return;
    }
    db::Query l;
    l.SQL().SetText(kTag + u" SELECT DESCRICAO, CASE WHEN ATIVO = 0 THEN 'A' WHEN EXPEDICAO = 0 THEN 'B' END SITUACAO"
                           " FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :ID"_s);
    bool numero = false;
    const qint64 id = texto.toLongLong(&numero);
    // Text that is not a number is bound as null. A comparison with null matches no row, so it
    // ends in the "não existe" branch without a test of its own.
    l.ParamByName(u"ID"_s).SetValue(numero ? QVariant(id) : QVariant());
    l.Open();
    const QString d = l.IsEmpty() ? QString() : Campo(l, "DESCRICAO").AsString();
    // Clearing the code as well as the description keeps a refused layout from being stored with
    // the customer.
    auto limpa = [&] {
        Campo(q, "ID_LAYOUT_ARQUIVO_EXP_REC").Clear();
        Campo(q, "DESCRICAO_LAYOUT").Clear();
        LayoutExpedicao->Descricao->SetCaption({});
    };
    // A layout registered with a blank description is treated like a missing one, because both
    // give an empty text here.
    if (d.isEmpty()) {
        LayoutExpedicao->Edit->setFocus(Qt::OtherFocusReason);
        ui::Dialogs::MessageDlg(u"O Layout Arquivo escolhido não existe ou ainda não foi cadastrado!"_s, ui::MsgDlgType::Error, ui::mbOK);
        limpa();
        return;
    }
    const QString s = Campo(l, "SITUACAO").AsString();
    // The CASE tests ATIVO first, so a layout both inactive and not for expedition gives "A" and
    // is reported as inactive. An accepted layout matches neither branch, the column is null and
    // no message appears.
    if (s == u"A"_s || s == u"B"_s) {
        ui::Dialogs::MessageDlg(s == u"A"_s ? u"O Layout Arquivo escolhido não está Ativo!  Por favor, verifique o Cadastro de Layout Arquivo"
                                              " Expedição/Recepção!"_s
                                            : u"O Layout Arquivo escolhido não é do Tipo \"Expedição\"!  Por favor, verifique o Cadastro de"
                                              " Layout Arquivo Expedição/Recepção!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        limpa();
        return;
    }
    Campo(q, "DESCRICAO_LAYOUT").SetAsString(d);
    LayoutExpedicao->Descricao->SetCaption(d);
}

} // namespace korva::partners
