/*
 * Keeps the rural properties of a customer: a tab with their list, a form for one property and
 * five sub-record lists under it, each with its own small dialog. PropriedadesCliente owns the
 * property query, and the form edits that query's current row instead of loading a copy. The
 * sub-lists are queries filtered by the property's id, so they are reopened when the form shows
 * and after each of their dialogs. A new property is saved before sub-records are added to it.
 * Codes shown on screen are turned into ids just before a row is posted.
 */
#include "partners/livestock/PropriedadeRural.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Put in front of the main statements and also handed to DeclaraEscrita for the writes; the small
// lookups by code go without it.
const QString kTag = u"/*PRG#4358*/"_s;

// The columns written back to the property table. The descriptions and the collection point's code
// and name come from joined tables, so they stay out of this list; a new stored field must be
// added here or its edits are not among the written columns.
const QStringList kColunasPropriedade = {
    u"ID_PROPRIEDADE_RURAL"_s, u"ID_ENTIDADE"_s, u"CODIGO_PROPRIEDADE_RURAL"_s, u"NOME"_s, u"CEP"_s, u"ENDERECO"_s,
    u"COMPLEMENTO"_s, u"CIDADE"_s, u"UF"_s, u"FONE"_s, u"CELULAR"_s, u"INSCRICAO_ESTADUAL"_s, u"TIPO_POSSE"_s,
    u"ID_POSTO_COLETA"_s, u"CARTORIO"_s, u"CIDADE_CARTORIO"_s, u"UF_CARTORIO"_s, u"FONE_CARTORIO"_s, u"AREA_TOTAL"_s,
    u"UNIDADE_AREA"_s, u"AREA_PROPRIA"_s, u"AREA_ARRENDADA"_s, u"COORDENADA_GEO_REFERENCIADA"_s, u"PRODUTIVIDADE"_s,
    u"UNIDADE_PRODUTIVIDADE"_s, u"NIVEL_TECNOLOGICO"_s, u"PLANTIO_DIRETO"_s, u"POSSUI_AGRICULTURA_PRECISAO"_s,
    u"AGRICULTURA_PRECISAO"_s, u"PRODUTOS_USADOS"_s, u"AGRONOMO"_s, u"FONE_AGRONOMO"_s, u"CELULAR_AGRONOMO"_s,
    u"CONTATO_AGRONOMO"_s, u"RESPONSAVEL_TECNICO"_s, u"FONE_RESPONSAVEL_TECNICO"_s, u"ADMINISTRADOR"_s,
    u"FONE_ADMINISTRADOR"_s, u"COMPRADOR"_s, u"FONE_COMPRADOR"_s, u"NOME_GRUPO"_s};


// The id of a code of a register; null for an empty or unknown code.
QVariant idPorCodigo(const QString& tabela, const QString& id, const QString& coluna, const QVariant& codigo)
{
    // The table and column names are spliced into the SQL text, so they must be constants of the
    // program; the code the user typed goes only as a bound parameter. It is trimmed first, so "
    // 12 " finds the code 12. If several rows had the code, the first one returned would give the
    // id.
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty()) return {};
    db::Query q;
    q.SQL().SetText(u"SELECT %1 ID FROM %2 WHERE %3 = :CODIGO"_s.arg(id, tabela, coluna));
    q.ParamByName(u"CODIGO"_s).SetAsString(codigo.toString().trimmed());
    q.Open();
    return q.IsEmpty() ? QVariant() : Valor(q, "ID");
}

// The crop and variety lookups take the code from the screen field and give the value for the ID_
// column; they are used by the BeforePost handlers of the crop and plot lists.
QVariant idCultura(const QVariant& codigo) { return idPorCodigo(u"KORVA_AGR.CULTURA"_s, u"ID_CULTURA"_s, u"CODIGO_CULTURA"_s, codigo); }
QVariant idVariedade(const QVariant& codigo)
{
    return idPorCodigo(u"KORVA_AGR.VARIEDADE"_s, u"ID_VARIEDADE"_s, u"CODIGO_VARIEDADE"_s, codigo);
}

// The argument names the description column of the caller's own query, not a column of the state
// table. That lets one form hold two state fields side by side: the address uses DESC_ESTADO and
// the registry office uses DESC_ESTADO_CARTORIO, each filled by its own join.
Codificacao estado(const char* descricao)
{
    return {.tabela = u"KORVA_MAT.ESTADO"_s, .descricao = u"NOME"_s, .chave = u"UF"_s,
            .pesquisar = [] {
                return PesquisaCodigo5(u" SELECT UF \"Código\", NOME \"Descrição\" FROM KORVA_MAT.ESTADO"_s, 1, 2, Operador::Iniciado);
            },
            .campoDescricao = QString::fromLatin1(descricao)};
}

// Units are stored by their code, not by an id, so a unit field is bound straight to the stored
// column and needs no translation before posting, unlike crops and varieties.
Codificacao unidade(const char* descricao)
{
    return {.pesquisa = u" SELECT DESCRICAO \"Descrição Unidade Medida\", CODIGO_UNIDADE_MEDIDA \"Unidade Medida\""
                        " FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY 2"_s,
            .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_UNIDADE_MEDIDA"_s,
            .porPalavra = false, .campoDescricao = QString::fromLatin1(descricao)};
}

// The key here is the crop's code, which no table of this form stores; the field it serves is a
// joined column, and the list's BeforePost writes the matching ID_ column.
Codificacao cultura(const char* descricao)
{
    return {.pesquisa = u" SELECT DESCRICAO \"Descrição\", CODIGO_CULTURA \"Cultura\" FROM KORVA_AGR.CULTURA ORDER BY 1"_s,
            .tabela = u"KORVA_AGR.CULTURA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_CULTURA"_s, .porPalavra = false,
            .campoDescricao = QString::fromLatin1(descricao)};
}

Codificacao variedade(const char* descricao)
{
    return {.pesquisa = u" SELECT DESCRICAO \"Descrição\", CODIGO_VARIEDADE \"Variedade\" FROM KORVA_AGR.VARIEDADE ORDER BY 1"_s,
            .tabela = u"KORVA_AGR.VARIEDADE"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_VARIEDADE"_s, .porPalavra = false,
            .campoDescricao = QString::fromLatin1(descricao)};
}

// Labels are read as UTF-8 because they carry accents, such as "Área"; field and control names are
// plain ASCII, so Latin-1 is enough for them. A label sent through fromLatin1 would show two wrong
// characters for each accented letter.
CampoTela codigo(const char* rotulo, const char* campo, const char* nome, Codificacao c, bool mesmaLinha = false)
{
    return {.rotulo = QString::fromUtf8(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo,
            .nome = QString::fromLatin1(nome), .largura = 80, .caixa = Caixa::Maiusculas, .mesmaLinha = mesmaLinha,
            .codigo = std::move(c)};
}

// A width of 0 is passed on as it is, as for the name and address fields; phones and document
// numbers give their own width.
CampoTela campoTexto(const char* rotulo, const char* campo, const char* nome, int largura = 0, bool mesmaLinha = false)
{
    return {.rotulo = QString::fromUtf8(rotulo), .campo = QString::fromLatin1(campo), .nome = QString::fromLatin1(nome),
            .largura = largura, .mesmaLinha = mesmaLinha};
}

CampoTela valor(const char* rotulo, const char* campo, const char* nome, bool mesmaLinha = false)
{
    return {.rotulo = QString::fromUtf8(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Valor,
            .nome = QString::fromLatin1(nome), .largura = 110, .mesmaLinha = mesmaLinha, .direita = true};
}

// Loads a sub-list for one property. A row still in editing is cancelled first, so unsaved changes
// in it are lost: callers must have saved before they come here. With a null id the comparison in
// the WHERE matches nothing and the list is empty.
void reabre(db::Query& q, const QVariant& id)
{
    if (Editando(q)) q.Cancel();
    q.Close();
    q.ParamByName(u"ID_PROPRIEDADE_RURAL"_s).SetValue(id);
    q.Open();
}

} // namespace

// ---- the customer's tab -----------------------------------------------------------------------

PropriedadesCliente::PropriedadesCliente(TF_Entidade2_Cliente& cliente) : DS_Propriedade(&Q_Propriedade), c_(cliente)
{
    // The order in this constructor matters: the query gets its SQL and handlers first, then the
    // tab and grid are built on it, and the detail form comes last because it binds its fields to
    // DS_Propriedade.
    auto& q = Q_Propriedade;
    // The units, states and collection point come by LEFT JOIN, so a property with any of them
    // blank still shows in the list; an inner join there would make it disappear.
    q.SQL().SetText(kTag + u" SELECT P.*, UA.DESCRICAO DESC_UNIDADE_AREA, UP.DESCRICAO DESC_UNIDADE_PRODUTIVIDADE,"
                           " E.NOME DESC_ESTADO, EC.NOME DESC_ESTADO_CARTORIO,\n"
                           "       PC.CODIGO_POSTO_COLETA, PC.NOME_POSTO\n"
                           "  FROM KORVA_AGR.PROPRIEDADE_RURAL P\n"
                           "  JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = P.ID_ENTIDADE\n"
                           "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA UA ON UA.CODIGO_UNIDADE_MEDIDA = P.UNIDADE_AREA\n"
                           "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA UP ON UP.CODIGO_UNIDADE_MEDIDA = P.UNIDADE_PRODUTIVIDADE\n"
                           "  LEFT JOIN KORVA_MAT.ESTADO E ON E.UF = P.UF\n"
                           "  LEFT JOIN KORVA_MAT.ESTADO EC ON EC.UF = P.UF_CARTORIO\n"
                           "  LEFT JOIN KORVA_AGR.POSTO_COLETA PC ON PC.ID_POSTO_COLETA = P.ID_POSTO_COLETA\n"
                           " WHERE P.ID_ENTIDADE = :ID_ENTIDADE\n"
                           " ORDER BY P.CODIGO_PROPRIEDADE_RURAL"_s);
    // Posted rows wait in the query's cache and are written through UPD_Propriedade, since the
    // SELECT mixes columns of several tables and only those of the property table are to be
    // written.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&UPD_Propriedade);
    DeclaraEscrita(UPD_Propriedade, kTag, u"KORVA_AGR.PROPRIEDADE_RURAL"_s, kColunasPropriedade);
    q.OnNewRecord = [this](db::DataSet& d) {
        // The id is drawn as soon as the row is created, not when it is saved, so sub-lists can
        // already filter by it. A row given up leaves a gap in the numbering. The same number is
        // the starting value of the property's code: id 57 begins with code 57.
        const double id = ProximoSequencial(u"KORVA_AGR.SQ_PROPRIEDADE_RURAL"_s);
        Campo(d, "ID_PROPRIEDADE_RURAL").SetAsFloat(id);
        // The owner is taken from the current row of the hub's partner query, the same value Abre
        // uses as filter; a different source would let a new property vanish from the list on the
        // next reopening.
        Campo(d, "ID_ENTIDADE").SetValue(Valor(c_.Hub().qryEntidade, "ID_ENTIDADE"));
        Campo(d, "PLANTIO_DIRETO").SetAsInteger(0);
        Campo(d, "POSSUI_AGRICULTURA_PRECISAO").SetAsInteger(0);
        // A new property starts as owned, "P", which also keeps the lease tab hidden until the
        // choice is changed to "A".
        Campo(d, "TIPO_POSSE").SetAsString(u"P"_s);
        Campo(d, "AREA_ARRENDADA").SetAsFloat(0);
        Campo(d, "CODIGO_PROPRIEDADE_RURAL").SetAsFloat(id);
    };
    // Areas and productivity are stored with four places.
    q.AfterOpen = [](db::DataSet& d) {
        // The pattern shows at least two and at most four decimals: 12.5 appears with two places
        // and 12.3456 in full. It is set after each opening, when the fields are there to receive
        // it.
        for (const char* c : {"AREA_TOTAL", "AREA_PROPRIA", "AREA_ARRENDADA", "PRODUTIVIDADE"})
            Campo(d, c).DisplayFormat = u"#,##0.00##"_s;
    };
    // The form edits the point's code, which belongs to a joined table, while the property stores
    // its id; this step carries the choice over to the stored column. It runs on each post, so
    // clearing the code also clears the id.
    q.BeforePost = [](db::DataSet& d) {
        // The collection point by its code; none when the code is empty or unknown.
        db::Query p;
        p.SQL().SetText(kTag + u" SELECT ID_POSTO_COLETA FROM KORVA_AGR.POSTO_COLETA WHERE CODIGO_POSTO_COLETA = :CODIGO"_s);
        p.ParamByName(u"CODIGO"_s).SetAsString(Campo(d, "CODIGO_POSTO_COLETA").AsString().trimmed());
        p.Open();
        Campo(d, "ID_POSTO_COLETA").SetValue(p.IsEmpty() ? QVariant() : Valor(p, "ID_POSTO_COLETA"));
    };

    tsPropriedades = c_.PageControl1->AddSheet(u"tsPropriedades"_s, u"Propriedades Rurais"_s);
    auto* h = new QHBoxLayout(tsPropriedades);
    DBGrid13 = GradeLista(tsPropriedades, u"DBGrid13"_s, &DS_Propriedade,
                          {{u"CODIGO_PROPRIEDADE_RURAL"_s, u"Código"_s, 60},
                           {u"NOME"_s, u"Nome"_s, 180},
                           {u"CIDADE"_s, u"Cidade"_s, 120},
                           {u"UF"_s, u"UF"_s, 35},
                           {u"ENDERECO"_s, u"Endereço"_s, 200},
                           {u"CEP"_s, u"CEP"_s, 85}});
    h->addWidget(DBGrid13, 1);
    Lista = new ListaDependente(tsPropriedades, DBGrid13, q, {.sufixo = u"_propriedade"_s, .sufixoMenu = u"13"_s,
                                                              .atalhoExclui = u"Ctrl+Del"_s});
    Lista->Adiciona->setObjectName(u"b_add_propriedade"_s);
    Lista->Modifica->setObjectName(u"b_mod_propriedade"_s);
    Lista->Exclui->setObjectName(u"b_exclui_propriedade"_s);
    // A customer that is not being edited needs nothing, and the answer is true at once. Otherwise
    // the customer is saved first and the result of gravaClienteAntes becomes the answer.
    Lista->GravaPai = [this] { return !Editando(c_.qryCliente) || c_.gravaClienteAntes(); };
    // Detalhe is still unset when these handlers are assigned. They capture this and read the
    // member when they run, by which time the constructor has filled it.
    Lista->AbreRegistro = [this](bool novo) {
        if (novo) Detalhe->NovoRegistro(Q_Propriedade);
        else Detalhe->AlteraRegistro(Q_Propriedade);
    };
    Lista->ExcluiRegistro = [this](db::Query& lista) { Detalhe->ExcluiConfirmado(lista); };
    h->addLayout(Lista->botoes());
    Detalhe = ui::Form::Create<TF_PropriedadeRuralDetalhe>(c_, *this);
    // The tab belongs to companies whose line of business is AGRI, compared in upper case so that
    // "Agri" also counts. This is read once, while the customer's form is being built, and the
    // result is kept in visivel_.
    visivel_ = RamoAtividadeEmpresa(EmpresaAtual().toDouble()).toUpper() == u"AGRI"_s;
    c_.PageControl1->SetTabVisible(tsPropriedades, visivel_);
}

// The detail form goes first because it and its dialogs hold references to Q_Propriedade; closing
// or destroying the query before them would leave them bound to something gone.
PropriedadesCliente::~PropriedadesCliente()
{
    if (Detalhe) Detalhe->Free();
    Q_Propriedade.Close();
}

// Loads the customer's properties, and is also called when the property form closes. Where the tab
// is hidden it returns before touching the query, which then stays closed. A row in editing is
// cancelled, so pending changes must be saved beforehand.
void PropriedadesCliente::Abre()
{
    if (!visivel_) return;
    auto& q = Q_Propriedade;
    if (Editando(q)) q.Cancel();
    q.Close();
    q.ParamByName(u"ID_ENTIDADE"_s).SetValue(Valor(c_.Hub().qryEntidade, "ID_ENTIDADE"));
    q.Open();
}

// ---- the sub-record dialogs ---------------------------------------------------------------------

TF_PropriedadeRuralRegistro::TF_PropriedadeRuralRegistro(QWidget* owner, db::Query& q, const QString& nome, const QString& titulo)
    : TF_DetailGrid5(owner), q_(q)
{
    setObjectName(nome);
    SetCaption(titulo);
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
}

// Must be called in the constructor of each derived dialog: FormShow goes through Campos without
// testing it, so a dialog that skipped this call would dereference a null pointer when shown.
void TF_PropriedadeRuralRegistro::Declara(db::DataSource* ds, std::initializer_list<CampoTela> campos, int largura, int altura)
{
    Campos = std::make_unique<LinhasCampos>(Client(), ds, campos);
    // The field rows may already be the client area's own layout; adding a layout to itself is
    // wrong in Qt, so they are added only when they are a separate one.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // The first declared field takes the focus, so the order of the declaration is also the order
    // the user meets; with no fields there is nothing to focus.
    FirstTabField = Campos->ordem().empty() ? nullptr : Campos->ordem().front();
    resize(largura, altura);
}

void TF_PropriedadeRuralRegistro::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Coded fields show a description beside the code, and it has to be brought up to date for the
    // row now displayed. Plain fields give a null pointer here and are passed over.
    for (QWidget* w : Campos->ordem())
        if (CampoCodificado* c = Campos->codificado(w->objectName())) c->Atualiza();
}

// Close is reached only if the save returns normally; an exception from it leaves the dialog open
// with the row as the user typed it. Closing then leads to FormClose, which receives a row already
// saved.
void TF_PropriedadeRuralRegistro::B_GravaClick(QObject*)
{
    GravaRegistroProtegido(*this, q_);
    Close();
}

void TF_PropriedadeRuralRegistro::FormClose(ui::CloseAction& action) { FechaRegistroProtegido(*this, q_, action); }

TF_PropriedadeRuralCulturaDetalhe::TF_PropriedadeRuralCulturaDetalhe(TF_PropriedadeRuralDetalhe& p)
    : TF_PropriedadeRuralRegistro(&p, p.Q_CulturaSafra, u"F_PropriedadeRuralCulturaDetalhe"_s, u"Propriedade Rural Cultura"_s)
{
    // The options and their values pair up by position: "Safra" stands for 1 and "Safrinha" for 0.
    // The same 1 is tested in the list's SELECT and in its BeforePost, so the three places must
    // change together.
    Declara(&p.CulturaSafra.DS, {
        codigo("Cultura", "CODIGO_CULTURA", "edtCultura", cultura("DESC_CULTURA")),
        codigo("Variedade", "CODIGO_VARIEDADE", "edtVariedade", variedade("DESC_VARIEDADE")),
        {.rotulo = u"Safra / Safrinha"_s, .campo = u"SAFRA_SAFRINHA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgSafra"_s,
         .itens = {u"Safra"_s, u"Safrinha"_s}, .valores = {u"1"_s, u"0"_s}, .colunas = 2},
        valor("Área Plantio", "AREA_PLANTIO", "edtAreaPlantio"),
        codigo("Unidade", "UNIDADE_PLANTIO", "edtUnidadePlantio", unidade("DESC_UNIDADE_PLANTIO"), true),
        valor("Produtividade Estimada", "PRODUTIVIDADE_ESTIMADA", "edtProdutividade"),
        codigo("Unidade", "UNIDADE_PRODUTIVIDADE", "edtUnidadeProdutividade", unidade("DESC_UNIDADE_PRODUTIVIDADE"), true),
    }, 620, 280);
}

TF_PropriedadeRuralTalhaoDetalhe::TF_PropriedadeRuralTalhaoDetalhe(TF_PropriedadeRuralDetalhe& p)
    : TF_PropriedadeRuralRegistro(&p, p.Q_Talhao, u"F_PropriedadeRuralTalhaoDetalhe"_s, u"Propriedade Rural Talhão"_s)
{
    // The previous and the current crop of a plot are separate pairs of code and variety. Each has
    // its own joined code and description columns, so filling one pair does not disturb the other.
    Declara(&p.Talhao.DS, {
        campoTexto("Nome", "NOME", "edtNome"),
        valor("Área", "AREA", "edtArea"),
        codigo("Unidade Área", "UNIDADE_AREA", "edtUnidadeArea", unidade("DESC_UNIDADE_AREA"), true),
        codigo("Cultura Anterior", "CODIGO_CULTURA_ANTERIOR", "edtCulturaAnterior", cultura("DESC_CULTURA_ANTERIOR")),
        codigo("Variedade Anterior", "CODIGO_VARIEDADE_ANTERIOR", "edtVariedadeAnterior", variedade("DESC_VARIEDADE_ANTERIOR")),
        codigo("Cultura Atual", "CODIGO_CULTURA_ATUAL", "edtCulturaAtual", cultura("DESC_CULTURA_ATUAL")),
        codigo("Variedade Atual", "CODIGO_VARIEDADE_ATUAL", "edtVariedadeAtual", variedade("DESC_VARIEDADE_ATUAL")),
        campoTexto("Coord. Geo Referenciada", "COORDENADA_GEO_REFERENCIADA", "edtCoordenada"),
    }, 640, 320);
}

TF_PropriedadeRuralSocioDetalhe::TF_PropriedadeRuralSocioDetalhe(TF_PropriedadeRuralDetalhe& p)
    : TF_PropriedadeRuralRegistro(&p, p.Q_Socios, u"F_PropriedadeRuralSocioDetalhe"_s, u"Propriedade Rural"_s)
{
    Declara(&p.Socios.DS, {
        campoTexto("Nome", "NOME", "edtNome"),
        campoTexto("Documento", "DOCUMENTO", "edtDocumento", 170),
        {.rotulo = u"(%) do Capital"_s, .campo = u"PERCENTUAL_CAPITAL"_s, .tipo = TipoCampo::Valor, .nome = u"edtPercentual"_s,
         .largura = 110, .sufixo = u"%"_s, .direita = true},
    }, 520, 200);
}

// The lease dialog adds one rule to the base: leaving the term field calculates the due date.
TF_PropriedadeRuralDetalheArrendatario::TF_PropriedadeRuralDetalheArrendatario(TF_PropriedadeRuralDetalhe& p)
    : TF_PropriedadeRuralRegistro(&p, p.Q_Arrendatario, u"F_PropriedadeRuralDetalheArrendatario"_s, u"Detalhes do Arrendatário"_s)
{
    Declara(&p.Arrendatario.DS, {
        {.rotulo = u"Validade do Contrato"_s, .campo = u"VALIDADE_CONTRATO"_s, .nome = u"edtValidade"_s, .largura = 70,
         .sufixo = u"mês (s)"_s, .direita = true},
        {.rotulo = u"Vencimento"_s, .campo = u"DATA_VENCIMENTO"_s, .tipo = TipoCampo::Data, .nome = u"edtVencimento"_s,
         .largura = 110},
        campoTexto("Número do Registro", "NUMERO_REGISTRO", "edtRegistro", 170),
        {.rotulo = u"Arrendatário"_s, .campo = u"NOME_PROPRIETARIO_ARRENDATARIO"_s, .nome = u"edtArrendatario"_s,
         .caixa = Caixa::Maiusculas},
        valor("Valor Contrato", "VALOR_CUSTO_CONTRATO", "edtValorContrato"),
    }, 560, 240);
    // The hook is set only if the control offers an exit event; the cast gives null otherwise, and
    // the due date is then simply typed by hand.
    if (auto* e = dynamic_cast<ui::ExitControl*>(Campos->controle(u"edtValidade"_s)))
        e->OnExit = [this](QObject*) { ValidadeExit(); };
}

// Turns the term in months into the due date, counted from today and not from the old due date.
// Leaving the field again overwrites a date typed by hand, while an empty term leaves the date
// alone.
void TF_PropriedadeRuralDetalheArrendatario::ValidadeExit()
{
    if (!Editando(q_) || Campo(q_, "VALIDADE_CONTRATO").IsNull()) return;
    // The server's day plus the term; a day the month lacks becomes its last day.
    db::Query d;
    // The database adds the months, so the workstation's clock plays no part. A term of 1 on 31
    // January gives the last day of February, and 12 on 10 March gives 10 March of the next year.
    // The inner cast to date drops the time of day, so the result falls at midnight.
    d.SQL().SetText(u"SELECT CAST(CAST(statement_timestamp() AS pg_catalog.date) + MAKE_INTERVAL(MONTHS => CAST(:MESES AS integer)) AS timestamp(0)) VENCIMENTO"_s);
    d.ParamByName(u"MESES"_s).SetAsInteger(Campo(q_, "VALIDADE_CONTRATO").AsInteger());
    d.Open();
    Campo(q_, "DATA_VENCIMENTO").SetValue(Valor(d, "VENCIMENTO"));
}

TF_PropriedadeRuralDetalheMatricula::TF_PropriedadeRuralDetalheMatricula(TF_PropriedadeRuralDetalhe& p)
    : TF_PropriedadeRuralRegistro(&p, p.Q_Matricula, u"F_PropriedadeRuralDetalheMatricula"_s, u"Detalhes Matrícula"_s)
{
    Declara(&p.Matricula.DS, {
        campoTexto("Número da Matrícula", "NUMERO_MATRICULA", "edtMatricula", 170),
        valor("Área Plantada", "AREA_PLANTADA", "edtAreaPlantada"),
        valor("Área Total", "AREA_TOTAL", "edtAreaTotal"),
    }, 460, 200);
}

// ---- the property form --------------------------------------------------------------------------

TF_PropriedadeRuralDetalhe::TF_PropriedadeRuralDetalhe(TF_Entidade2_Cliente& cliente, PropriedadesCliente& lista)
    : TF_DetailGrid5(&cliente), Q_Propriedade(lista.Q_Propriedade), Q_CulturaSafra(CulturaSafra.Q), Q_Talhao(Talhao.Q),
      Q_Socios(Socios.Q), Q_Arrendatario(Arrendatario.Q), Q_Matricula(Matricula.Q), lista_(lista)
{
    setObjectName(u"F_PropriedadeRuralDetalhe"_s);
    SetCaption(u"Propriedade Rural"_s);
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
    auto* ds = &lista.DS_Propriedade;
    auto* topo = new QWidget(Client());
    Cabecalho = std::make_unique<LinhasCampos>(topo, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Propriedade Rural"_s, .campo = u"CODIGO_PROPRIEDADE_RURAL"_s, .nome = u"edtCodigo"_s, .largura = 90,
         .direita = true},
        {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"edtNome"_s, .tamanho = 100, .mesmaLinha = true},
    });
    ClientLayout()->addWidget(topo);
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    // The order of these calls is fixed by what they use: criaSubListas creates the "Sócios" and
    // "Profissionais" tabs and lays out the first, and criaProfissionais then puts fields on both.
    // Swapping the last two would use tabs that do not exist yet.
    criaGeral();
    criaTecnicos();
    criaSubListas();
    criaProfissionais();
    // The focus starts at the name because the code already has a value when a new row appears.
    FirstTabField = Cabecalho->controle(u"edtNome"_s);
    // The dialogs come after criaSubListas but need the queries and sources, which exist as
    // members from the start. The lists find each dialog through a function that reads these
    // pointers when a button is pressed.
    F_Cultura = ui::Form::Create<TF_PropriedadeRuralCulturaDetalhe>(*this);
    F_Talhao = ui::Form::Create<TF_PropriedadeRuralTalhaoDetalhe>(*this);
    F_Socio = ui::Form::Create<TF_PropriedadeRuralSocioDetalhe>(*this);
    F_Arrendatario = ui::Form::Create<TF_PropriedadeRuralDetalheArrendatario>(*this);
    F_Matricula = ui::Form::Create<TF_PropriedadeRuralDetalheMatricula>(*this);
    resize(780, 560);
}

TF_PropriedadeRuralDetalhe::~TF_PropriedadeRuralDetalhe()
{
    // The dialogs refer to the queries below, so they are freed while those are still alive, and
    // only then are the queries closed.
    for (ui::Form* f : std::initializer_list<ui::Form*>{F_Cultura, F_Talhao, F_Socio, F_Arrendatario, F_Matricula}) f->Free();
    for (db::Query* q : {&Q_CulturaSafra, &Q_Talhao, &Q_Socios, &Q_Arrendatario, &Q_Matricula}) q->Close();
}

// The general tab edits the same property row as the header and the other tabs; all share
// DS_Propriedade, so one save stores the fields of every tab together.
void TF_PropriedadeRuralDetalhe::criaGeral()
{
    auto* ds = &lista_.DS_Propriedade;
    tsGeral = PageControl1->AddSheet(u"tsGeral"_s, u"Geral"_s);
    auto* v = new QVBoxLayout(tsGeral);
    Geral = std::make_unique<LinhasCampos>(tsGeral, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"CEP"_s, .campo = u"CEP"_s, .nome = u"edtCep"_s, .largura = 100, .mascara = u"00000\\-000;1;_"_s},
        campoTexto("Endereço", "ENDERECO", "edtEndereco"),
        campoTexto("Complemento", "COMPLEMENTO", "edtComplemento"),
        campoTexto("Cidade", "CIDADE", "edtCidade"),
        codigo("UF", "UF", "edtUF", estado("DESC_ESTADO")),
        campoTexto("Fone", "FONE", "edtFone", 150),
        campoTexto("Celular", "CELULAR", "edtCelular", 150, true),
        campoTexto("Inscrição Estadual", "INSCRICAO_ESTADUAL", "edtInscricao", 170),
        {.rotulo = u"Tipo Posse"_s, .campo = u"TIPO_POSSE"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoPosse"_s,
         .itens = {u"Proprietário"_s, u"Arrendatário"_s}, .valores = {u"P"_s, u"A"_s}, .colunas = 2},
        {.rotulo = u"Posto Coleta"_s, .campo = u"CODIGO_POSTO_COLETA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtPostoColeta"_s,
         .largura = 80, .caixa = Caixa::Maiusculas,
         .codigo = {.tabela = u"KORVA_AGR.POSTO_COLETA"_s, .descricao = u"NOME_POSTO"_s, .chave = u"CODIGO_POSTO_COLETA"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u" SELECT CODIGO_POSTO_COLETA \"Código Posto Coleta\", NOME_POSTO \"Descrição\""
                                               " FROM KORVA_AGR.POSTO_COLETA"_s,
                                               1, 2, Operador::Iniciado);
                    },
                    .campoDescricao = u"NOME_POSTO"_s}},
    });
    v->addLayout(Geral->layout());
    edtCep = Geral->get<ui::DBMaskEdit>("edtCep");
    edtCep->OnExit = [this](QObject*) { CepExit(); };
    auto* pesquisaCep = Botao(tsGeral, u"sbPesquisaCep"_s, QString(), u"localiza"_s, 24);
    pesquisaCep->setToolTip(u"F3 Pesquisa"_s);
    pesquisaCep->OnClick = [this](QObject*) {
        const QVariant cep = PesquisaCodigo5(u" SELECT C.CEP \"CEP\", C.LOGRADOURO \"Logradouro\", CI.DESCRICAO \"Cidade\", CI.UF \"Estado\""
                                             " FROM KORVA_FIN.CEP C JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE"_s,
                                             1, 1, Operador::Iniciado);
        // A null answer from the search leaves the row untouched.
        if (cep.isNull()) return;
        // Assigning a field needs a row in editing, and CepExit returns without doing anything
        // when it is not, so the edit is opened before both.
        if (!Editando(Q_Propriedade)) Q_Propriedade.Edit();
        Campo(Q_Propriedade, "CEP").SetValue(cep);
        // Setting the field from code does not make the user leave the control, so the address
        // lookup is started by hand and gives the same result as typing the CEP.
        CepExit();
    };
    Geral->insereApos(u"edtCep"_s, pesquisaCep);
    rgTipoPosse = Geral->get<ui::DBRadioGroup>("rgTipoPosse");
    rgTipoPosse->OnClick = [this](QObject*) { TipoPosseClick(); };
    auto* gb = new ui::GroupBox(u"Cartório"_s, tsGeral);
    gb->setObjectName(u"gbCartorio"_s);
    Cartorio = std::make_unique<LinhasCampos>(gb, ds, std::initializer_list<CampoTela>{
        campoTexto("Cartório", "CARTORIO", "edtCartorio"),
        campoTexto("Cidade Cartório", "CIDADE_CARTORIO", "edtCidadeCartorio"),
        codigo("UF Cartório", "UF_CARTORIO", "edtUFCartorio", estado("DESC_ESTADO_CARTORIO")),
        campoTexto("Fone Cartório", "FONE_CARTORIO", "edtFoneCartorio", 150),
    });
    v->addWidget(gb);
    v->addStretch(1);
}

// The two check boxes store 1 and 0, the values a new property starts with, so an untouched box is
// saved as 0 and not as null.
void TF_PropriedadeRuralDetalhe::criaTecnicos()
{
    auto* ds = &lista_.DS_Propriedade;
    tsDadosTecnicos = PageControl1->AddSheet(u"tsDadosTecnicos"_s, u"Dados Técnicos"_s);
    auto* v = new QVBoxLayout(tsDadosTecnicos);
    Tecnicos = std::make_unique<LinhasCampos>(tsDadosTecnicos, ds, std::initializer_list<CampoTela>{
        valor("Área Total", "AREA_TOTAL", "edtAreaTotal"),
        codigo("Unidade Área", "UNIDADE_AREA", "edtUnidadeArea", unidade("DESC_UNIDADE_AREA"), true),
        valor("Área Própria", "AREA_PROPRIA", "edtAreaPropria"),
        valor("Área Arrendada", "AREA_ARRENDADA", "edtAreaArrendada", true),
        campoTexto("Coord. Geo-Referenciada", "COORDENADA_GEO_REFERENCIADA", "edtCoordenada"),
        valor("Produtividade", "PRODUTIVIDADE", "edtProdutividade"),
        codigo("Unidade Produtividade", "UNIDADE_PRODUTIVIDADE", "edtUnidadeProdutividade",
               unidade("DESC_UNIDADE_PRODUTIVIDADE"), true),
        campoTexto("Nível Tecnológico", "NIVEL_TECNOLOGICO", "edtNivel"),
        {.rotulo = u"Plantio Direto"_s, .campo = u"PLANTIO_DIRETO"_s, .tipo = TipoCampo::Marca, .nome = u"cbPlantioDireto"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Possui"_s, .campo = u"POSSUI_AGRICULTURA_PRECISAO"_s, .tipo = TipoCampo::Marca, .nome = u"cbAgriculturaPrecisao"_s,
         .valores = {u"1"_s, u"0"_s}},
        campoTexto("Empresa", "AGRICULTURA_PRECISAO", "edtAgriculturaPrecisao", 0, true),
        {.rotulo = u" Produtos Anteriormente Aplicados "_s, .campo = u"PRODUTOS_USADOS"_s, .tipo = TipoCampo::Memo,
         .nome = u"memProdutosUsados"_s},
    });
    v->addLayout(Tecnicos->layout());
    v->addStretch(1);
}

// Relies on criaSubListas having run: it fills tsProfissionais and reaches into the layout of
// tsSocios.
void TF_PropriedadeRuralDetalhe::criaProfissionais()
{
    auto* ds = &lista_.DS_Propriedade;
    auto* v = new QVBoxLayout(tsProfissionais);
    Profissionais = std::make_unique<LinhasCampos>(tsProfissionais, ds, std::initializer_list<CampoTela>{
        campoTexto("Agrônomo", "AGRONOMO", "edtAgronomo"),
        campoTexto("Fone", "FONE_AGRONOMO", "edtFoneAgronomo", 150),
        campoTexto("Celular", "CELULAR_AGRONOMO", "edtCelularAgronomo", 150, true),
        campoTexto("Contato", "CONTATO_AGRONOMO", "edtContatoAgronomo"),
        campoTexto("Responsável Técnico", "RESPONSAVEL_TECNICO", "edtResponsavel"),
        campoTexto("Fone", "FONE_RESPONSAVEL_TECNICO", "edtFoneResponsavel", 150),
        campoTexto("Administrador", "ADMINISTRADOR", "edtAdministrador"),
        campoTexto("Fone", "FONE_ADMINISTRADOR", "edtFoneAdministrador", 150),
        campoTexto("Comprador", "COMPRADOR", "edtComprador"),
        campoTexto("Fone", "FONE_COMPRADOR", "edtFoneComprador", 150),
    });
    v->addLayout(Profissionais->layout());
    v->addStretch(1);
    // "Sócios" holds the group's name above its list.
    auto* sv = qobject_cast<QVBoxLayout*>(tsSocios->layout());
    // The group's name is a column of the property and not of the partner rows beneath it, so it
    // is saved with the property even though it shares their tab.
    Grupo = std::make_unique<LinhasCampos>(tsSocios, ds, std::initializer_list<CampoTela>{campoTexto("Nome do Grupo", "NOME_GRUPO", "edtNomeGrupo")});
    sv->insertLayout(0, Grupo->layout());
}

// Builds the five sub-lists from a table of declarations: each entry gives the SQL, written
// columns, grid, dialog and sequence, and one loop turns them into working lists. A further
// sub-list needs an entry here, its members and dialog, a place in the tab order, and a part in
// abreSubListas and the destructor.
void TF_PropriedadeRuralDetalhe::criaSubListas()
{
    struct Declaracao {
        // The list and the tab pointer are held by reference: assigning aba in the loops below
        // sets the form's own member, such as tsCultura. The declarations themselves live only
        // until this method ends.
        SubListaPropriedade& s;
        ui::TabSheet*& aba;
        QString nomeAba, titulo, tabela, sql, grade, sufixo;
        QStringList colunas;
        QList<ui::GridColumn> grid;
        bool alterandoTambem;
        // A function and not a pointer, because the dialogs are created after this method returns;
        // a pointer copied now would still be null.
        std::function<TF_PropriedadeRuralRegistro*()> dialogo;
        QString sequencia;
    };
    // In these join templates %1 is the alias and %2 the column of the main table X. For example,
    // cu with CA and ID_CULTURA_ANTERIOR gives a join of KORVA_AGR.CULTURA CA on CA.ID_CULTURA =
    // X.ID_CULTURA_ANTERIOR. They are LEFT JOINs so that a row without a crop, variety or unit is
    // still listed.
    const QString un = u"  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA %1 ON %1.CODIGO_UNIDADE_MEDIDA = X.%2\n"_s;
    const QString cu = u"  LEFT JOIN KORVA_AGR.CULTURA %1 ON %1.ID_CULTURA = X.%2\n"_s;
    const QString va = u"  LEFT JOIN KORVA_AGR.VARIEDADE %1 ON %1.ID_VARIEDADE = X.%2\n"_s;
    const QString onde = u" WHERE X.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL\n"_s;
    std::vector<Declaracao> d;
    // DESC_SAFRA is worked out for the grid alone: 1 reads "Safra" and anything else, null
    // included, reads "Safrinha".
    d.push_back({CulturaSafra, tsCultura, u"tsCultura"_s, u"Cultura"_s, u"KORVA_AGR.PROPRIEDADE_RURAL_CULTURA"_s,
                 u" SELECT X.*, C.CODIGO_CULTURA, C.DESCRICAO DESC_CULTURA, V.CODIGO_VARIEDADE, V.DESCRICAO DESC_VARIEDADE,\n"
                 "       UP.DESCRICAO DESC_UNIDADE_PLANTIO, UR.DESCRICAO DESC_UNIDADE_PRODUTIVIDADE,\n"
                 "       CASE WHEN X.SAFRA_SAFRINHA = 1 THEN 'Safra' ELSE 'Safrinha' END DESC_SAFRA\n"
                 "  FROM KORVA_AGR.PROPRIEDADE_RURAL_CULTURA X\n"_s +
                     cu.arg(u"C"_s, u"ID_CULTURA"_s) + va.arg(u"V"_s, u"ID_VARIEDADE"_s) + un.arg(u"UP"_s, u"UNIDADE_PLANTIO"_s) +
                     un.arg(u"UR"_s, u"UNIDADE_PRODUTIVIDADE"_s) + onde + u" ORDER BY X.ID_PROPRIEDADE_RURAL_CULTURA"_s,
                 u"DBGridCultura"_s, u"Safra"_s,
                 {u"ID_PROPRIEDADE_RURAL_CULTURA"_s, u"ID_PROPRIEDADE_RURAL"_s, u"ID_CULTURA"_s, u"ID_VARIEDADE"_s,
                  u"SAFRA_SAFRINHA"_s, u"AREA_PLANTIO"_s, u"UNIDADE_PLANTIO"_s, u"PRODUTIVIDADE_ESTIMADA"_s,
                  u"UNIDADE_PRODUTIVIDADE"_s},
                 {{u"CODIGO_CULTURA"_s, u"Cultura"_s, 90}, {u"CODIGO_VARIEDADE"_s, u"Variedade"_s, 90},
                  {u"AREA_PLANTIO"_s, u"Área Plantio"_s, 100}, {u"UNIDADE_PLANTIO"_s, u"Un"_s, 50},
                  {u"DESC_SAFRA"_s, u"Safra / Safrinha"_s, 110}},
                 false, [this] { return F_Cultura; }, u"KORVA_AGR.SQ_PROPRIEDADE_RURAL_CULTURA"_s});
    // Crop and variety tables are each joined twice, CA and VA for the previous planting and CT
    // and VT for the current one; the column aliases must match the names used by the plot dialog
    // and by its BeforePost.
    d.push_back({Talhao, tsTalhao, u"tsTalhao"_s, u"Talhão"_s, u"KORVA_AGR.TALHAO"_s,
                 u" SELECT X.*, CA.CODIGO_CULTURA CODIGO_CULTURA_ANTERIOR, CA.DESCRICAO DESC_CULTURA_ANTERIOR,\n"
                 "       VA.CODIGO_VARIEDADE CODIGO_VARIEDADE_ANTERIOR, VA.DESCRICAO DESC_VARIEDADE_ANTERIOR,\n"
                 "       CT.CODIGO_CULTURA CODIGO_CULTURA_ATUAL, CT.DESCRICAO DESC_CULTURA_ATUAL,\n"
                 "       VT.CODIGO_VARIEDADE CODIGO_VARIEDADE_ATUAL, VT.DESCRICAO DESC_VARIEDADE_ATUAL, U.DESCRICAO DESC_UNIDADE_AREA\n"
                 "  FROM KORVA_AGR.TALHAO X\n"_s +
                     cu.arg(u"CA"_s, u"ID_CULTURA_ANTERIOR"_s) + va.arg(u"VA"_s, u"ID_VARIEDADE_ANTERIOR"_s) +
                     cu.arg(u"CT"_s, u"ID_CULTURA_ATUAL"_s) + va.arg(u"VT"_s, u"ID_VARIEDADE_ATUAL"_s) + un.arg(u"U"_s, u"UNIDADE_AREA"_s) +
                     onde + u" ORDER BY X.NOME"_s,
                 u"DBGridTalhao"_s, u"Talhao"_s,
                 {u"ID_TALHAO"_s, u"NOME"_s, u"ID_PROPRIEDADE_RURAL"_s, u"AREA"_s, u"UNIDADE_AREA"_s, u"ID_CULTURA_ANTERIOR"_s,
                  u"ID_VARIEDADE_ANTERIOR"_s, u"ID_CULTURA_ATUAL"_s, u"ID_VARIEDADE_ATUAL"_s, u"COORDENADA_GEO_REFERENCIADA"_s},
                 {{u"NOME"_s, u"Nome"_s, 200}, {u"AREA"_s, u"Área"_s, 100}, {u"UNIDADE_AREA"_s, u"Unidade Área"_s, 90},
                  {u"COORDENADA_GEO_REFERENCIADA"_s, u"Coord. Geo Referenciada"_s, 200}},
                 false, [this] { return F_Talhao; }, u"KORVA_AGR.SQ_TALHAO"_s});
    d.push_back({Socios, tsSocios, u"tsSocios"_s, u"Sócios"_s, u"KORVA_AGR.SOCIO"_s,
                 u" SELECT X.* FROM KORVA_AGR.SOCIO X\n"_s + onde + u" ORDER BY X.NOME"_s, u"DBGridSocios"_s, u"socio"_s,
                 {u"ID_SOCIO"_s, u"ID_PROPRIEDADE_RURAL"_s, u"NOME"_s, u"DOCUMENTO"_s, u"PERCENTUAL_CAPITAL"_s},
                 {{u"NOME"_s, u"Nome"_s, 240}, {u"DOCUMENTO"_s, u"Documento"_s, 150}, {u"PERCENTUAL_CAPITAL"_s, u"(%) do Capital"_s, 110}},
                 false, [this] { return F_Socio; }, u"KORVA_AGR.SQ_SOCIO"_s});
    // The latest due date comes first. PostgreSQL would put nulls at the top of a descending
    // order, so leases without a date are sent to the end explicitly.
    d.push_back({Arrendatario, tsArrendatario, u"tsArrendatario"_s, u"Arrendatário"_s, u"KORVA_AGR.PROPRIEDADE_RURAL_ARRENDAT"_s,
                 u" SELECT X.* FROM KORVA_AGR.PROPRIEDADE_RURAL_ARRENDAT X\n"_s + onde + u" ORDER BY X.DATA_VENCIMENTO DESC NULLS LAST"_s,
                 u"DBGridArrendatario"_s, u"Arrend"_s,
                 {u"ID_PROPRIEDADE_RURAL_ARRENDAT"_s, u"ID_PROPRIEDADE_RURAL"_s, u"VALIDADE_CONTRATO"_s, u"DATA_VENCIMENTO"_s,
                  u"NUMERO_REGISTRO"_s, u"NOME_PROPRIETARIO_ARRENDATARIO"_s, u"VALOR_CUSTO_CONTRATO"_s},
                 {{u"VALIDADE_CONTRATO"_s, u"Validade Contrato (mês)"_s, 140}, {u"DATA_VENCIMENTO"_s, u"Vencimento"_s, 100},
                  {u"NUMERO_REGISTRO"_s, u"Número do Registro"_s, 130}, {u"NOME_PROPRIETARIO_ARRENDATARIO"_s, u"Arrendatário"_s, 200},
                  {u"VALOR_CUSTO_CONTRATO"_s, u"Valor Contrato"_s, 110}},
                 false, [this] { return F_Arrendatario; }, u"KORVA_AGR.SQ_PROPRIEDADE_RURAL_ARRENDAT"_s});
    // The true in this entry makes the property be saved first even when an existing one is being
    // changed, not just when it is new; GravaAntes receives it as tambemAlterando.
    d.push_back({Matricula, tsMatriculas, u"tsMatriculas"_s, u"Matrículas"_s, u"KORVA_AGR.PROPRIEDADE_RURAL_MATRICULA"_s,
                 u" SELECT X.* FROM KORVA_AGR.PROPRIEDADE_RURAL_MATRICULA X\n"_s + onde + u" ORDER BY X.NUMERO_MATRICULA"_s,
                 u"DBGridMatricula"_s, u"Matricula"_s,
                 {u"ID_PROPRIEDADE_RURAL_MATRICULA"_s, u"ID_PROPRIEDADE_RURAL"_s, u"NUMERO_MATRICULA"_s, u"AREA_PLANTADA"_s,
                  u"AREA_TOTAL"_s},
                 {{u"NUMERO_MATRICULA"_s, u"Número da Matrícula"_s, 160}, {u"AREA_PLANTADA"_s, u"Área Plantada"_s, 110},
                  {u"AREA_TOTAL"_s, u"Área Total"_s, 110}},
                 true, [this] { return F_Matricula; }, u"KORVA_AGR.SQ_PROPRIEDADE_RURAL_MATRICULA"_s});
    // Tab order as the form shows them: "Profissionais" comes before "Sócios".
    for (const QString& n : {u"tsArrendatario"_s, u"tsMatriculas"_s, u"tsCultura"_s, u"tsTalhao"_s})
        for (Declaracao& x : d)
            if (x.nomeAba == n) x.aba = PageControl1->AddSheet(x.nomeAba, x.titulo);
    // These two tabs are made by hand because "Profissionais" has no sub-list and so no
    // declaration. With them in place each declaration has its tab, which the next loop needs for
    // its layout.
    tsProfissionais = PageControl1->AddSheet(u"tsProfissionais"_s, u"Profissionais"_s);
    tsSocios = PageControl1->AddSheet(u"tsSocios"_s, u"Sócios"_s);
    for (Declaracao& x : d) {
        auto& q = x.s.Q;
        q.SQL().SetText(kTag + x.sql);
        // As with the properties, posted rows wait in the cache and go out through the list's own
        // update object, limited to the declared columns.
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&x.s.Upd);
        DeclaraEscrita(x.s.Upd, kTag, x.tabela, x.colunas);
        // The first declared column must be the table's key, since new rows get their sequence
        // number in it. Key and sequence are copied into locals because the handler outlives the
        // declaration.
        const QString chave = x.colunas.first(), sequencia = x.sequencia;
        q.OnNewRecord = [this, chave, sequencia](db::DataSet& n) {
            n.FieldByName(chave).SetAsFloat(ProximoSequencial(sequencia));
            // Links the row to the property now current. The value exists even for a property not
            // yet stored, as its id was drawn when its row was created.
            Campo(n, "ID_PROPRIEDADE_RURAL").SetValue(Valor(Q_Propriedade, "ID_PROPRIEDADE_RURAL"));
            // One handler serves the five lists, so defaults that belong to a single table are
            // applied only where the field is present: the main harvest for crops and a zero cost
            // for leases.
            if (n.FindField(u"SAFRA_SAFRINHA"_s)) Campo(n, "SAFRA_SAFRINHA").SetAsInteger(1);
            if (n.FindField(u"VALOR_CUSTO_CONTRATO"_s)) Campo(n, "VALOR_CUSTO_CONTRATO").SetAsFloat(0);
        };
        auto* h = new QHBoxLayout;
        auto* v = new QVBoxLayout(x.aba);
        v->addLayout(h, 1);
        x.s.Grade = GradeLista(x.aba, x.grade, &x.s.DS, x.grid);
        h->addWidget(x.s.Grade, 1);
        x.s.Lista = new ListaDependente(x.aba, x.s.Grade, q, {.sufixo = x.sufixo, .atalhoExclui = u"Ctrl+Del"_s});
        // The handlers below live as long as the lists while x and the vector do not, so the flag
        // and the dialog function are copied. The pointer s is different: it leads to a member of
        // the form, which stays in place.
        const bool alterando = x.alterandoTambem;
        x.s.Lista->GravaPai = [this, alterando] { return GravaAntes(alterando); };
        auto dialogo = x.dialogo;
        SubListaPropriedade* s = &x.s;
        x.s.Lista->AbreRegistro = [this, dialogo, s](bool novo) {
            TF_PropriedadeRuralRegistro* f = dialogo();
            if (novo) f->NovoRegistro(s->Q);
            else f->AlteraRegistro(s->Q);
            // Reads the list again whether or not the dialog saved, so that the joined
            // descriptions follow the stored ids. Since reabre cancels a row in editing, this has
            // to come after the dialog call.
            reabre(s->Q, Valor(Q_Propriedade, "ID_PROPRIEDADE_RURAL"));
        };
        x.s.Lista->ExcluiRegistro = [dialogo](db::Query& l) { dialogo()->ExcluiConfirmado(l); };
        h->addLayout(x.s.Lista->botoes());
    }
    // Display patterns are set after each opening, as reabre closes and opens the queries
    // repeatedly during the life of the form.
    Q_CulturaSafra.AfterOpen = [](db::DataSet& n) {
        for (const char* c : {"AREA_PLANTIO", "PRODUTIVIDADE_ESTIMADA"}) Campo(n, c).DisplayFormat = u"#,##0.00##"_s;
    };
    Q_Talhao.AfterOpen = [](db::DataSet& n) { Campo(n, "AREA").DisplayFormat = u"#,##0.00##"_s; };
    Q_Socios.AfterOpen = [](db::DataSet& n) { Campo(n, "PERCENTUAL_CAPITAL").DisplayFormat = u"##,###,##0.00"_s; };
    Q_Arrendatario.AfterOpen = [](db::DataSet& n) { Campo(n, "VALOR_CUSTO_CONTRATO").DisplayFormat = u"#,##0.00"_s; };
    Q_Matricula.AfterOpen = [](db::DataSet& n) {
        for (const char* c : {"AREA_PLANTADA", "AREA_TOTAL"}) Campo(n, c).DisplayFormat = u",0"_s;
    };
    // Crops and plots store the ids of the codes shown.
    Q_CulturaSafra.BeforePost = [](db::DataSet& n) {
        // The dialog edits joined codes, but the table stores ids, so both are looked up on each
        // post. An empty or unknown code is stored as null, which also removes an earlier crop
        // when its code is cleared.
        Campo(n, "ID_CULTURA").SetValue(idCultura(Valor(n, "CODIGO_CULTURA")));
        Campo(n, "ID_VARIEDADE").SetValue(idVariedade(Valor(n, "CODIGO_VARIEDADE")));
        // Reduces the option to the two stored values: the text "1" stays 1, and anything else, an
        // empty field included, becomes 0.
        Campo(n, "SAFRA_SAFRINHA").SetAsInteger(Campo(n, "SAFRA_SAFRINHA").AsString() == u"1"_s ? 1 : 0);
    };
    Q_Talhao.BeforePost = [](db::DataSet& n) {
        // The two pairs are translated separately; clearing the current crop, for instance, stores
        // a null current id and keeps the previous one.
        Campo(n, "ID_CULTURA_ANTERIOR").SetValue(idCultura(Valor(n, "CODIGO_CULTURA_ANTERIOR")));
        Campo(n, "ID_VARIEDADE_ANTERIOR").SetValue(idVariedade(Valor(n, "CODIGO_VARIEDADE_ANTERIOR")));
        Campo(n, "ID_CULTURA_ATUAL").SetValue(idCultura(Valor(n, "CODIGO_CULTURA_ATUAL")));
        Campo(n, "ID_VARIEDADE_ATUAL").SetValue(idVariedade(Valor(n, "CODIGO_VARIEDADE_ATUAL")));
    };
    // The buttons keep the names the lists are known by.
    auto nomes = [](ListaDependente* l, const char* a, const char* m, const char* e) {
        l->Adiciona->setObjectName(QString::fromLatin1(a));
        l->Modifica->setObjectName(QString::fromLatin1(m));
        l->Exclui->setObjectName(QString::fromLatin1(e));
    };
    nomes(CulturaSafra.Lista, "BtAdicionaSafra", "BtModificaSafra", "BtExcluiSafra");
    nomes(Talhao.Lista, "BtAdicionaTalhao", "BtModificaTalhao", "BtExcluiTalhao");
    nomes(Socios.Lista, "btadionasocio", "btmodificasocio", "btexcluisocio");
    nomes(Arrendatario.Lista, "b_AdicionaArrend", "b_modificaArrend", "b_ExcluiArrend");
    nomes(Matricula.Lista, "b_AdicionaMatricula", "b_ModificaMatricula", "b_ExcluiMatricula");
    // A lease changed is saved first too, as its list is the property's contract.
    Arrendatario.Lista->GravaPai = [this] { return GravaAntes(false); };
}

// Makes sure the property is stored before a sub-record refers to it. A new property is saved in
// either mode; one under change is saved only when tambemAlterando is true, and a row not in
// editing needs nothing. It does not return false: a failed save can stop the caller only by an
// exception.
bool TF_PropriedadeRuralDetalhe::GravaAntes(bool tambemAlterando)
{
    auto& q = Q_Propriedade;
    const bool novo = q.State() == db::DataSetState::Insert;
    if (!novo && !(tambemAlterando && q.State() == db::DataSetState::Edit)) return true;
    GravaRegistroProtegido(*this, q);
    // The save ends the editing, but the property form is still open, so the row goes back to
    // editing and the user can carry on. From here on the state is Edit and no longer Insert, so
    // the next sub-record added does not repeat the first save.
    q.Edit();
    return true;
}

// Points the five sub-lists at the property shown. A new property already has its number, so its
// lists open empty instead of still showing those of the property seen before.
void TF_PropriedadeRuralDetalhe::abreSubListas()
{
    const QVariant id = Valor(Q_Propriedade, "ID_PROPRIEDADE_RURAL");
    for (db::Query* q : {&Q_CulturaSafra, &Q_Talhao, &Q_Socios, &Q_Arrendatario, &Q_Matricula}) reabre(*q, id);
}

// Shows the lease tab only for the value "A". Hiding it does not touch the lease rows, which stay
// stored.
void TF_PropriedadeRuralDetalhe::TipoPosseClick()
{
    PageControl1->SetTabVisible(tsArrendatario, rgTipoPosse->Value() == u"A"_s);
}

// The form is reused for one property after another, so the page, the sub-lists, the tabs and the
// descriptions are all set again for the current row each time it shows.
void TF_PropriedadeRuralDetalhe::FormShow()
{
    TF_DetailGrid5::FormShow();
    PageControl1->SetActivePage(tsGeral);
    abreSubListas();
    // FormShow decides by the stored field and the click by the control's value; both compare with
    // "A", so a change to the codes must reach both.
    PageControl1->SetTabVisible(tsArrendatario, Campo(Q_Propriedade, "TIPO_POSSE").AsString() == u"A"_s);
    // The kind of possession can be chosen only while the property is new; when an existing one is
    // opened the choice is locked.
    rgTipoPosse->setEnabled(Q_Propriedade.State() == db::DataSetState::Insert);
    // The collection point has an edit, a button, a description and perhaps a label, and they are
    // shown or hidden together so that no stray piece is left on the tab.
    const bool agri = lista_.Visivel();
    if (CampoCodificado* c = Geral->codificado(u"edtPostoColeta"_s)) {
        c->Edit->setVisible(agri);
        c->Botao->setVisible(agri);
        c->Descricao->setVisible(agri);
        if (auto* r = Geral->rotulo(u"edtPostoColeta"_s)) r->setVisible(agri);
    }
    // Only these three groups contain coded fields; the header, the professionals and the group's
    // name are plain text.
    for (LinhasCampos* l : {Geral.get(), Cartorio.get(), Tecnicos.get()})
        for (QWidget* w : l->ordem())
            if (CampoCodificado* c = l->codificado(w->objectName())) c->Atualiza();
}

// Fills the address from the CEP. It works only on a row in editing, so merely passing through the
// field while viewing changes nothing.
void TF_PropriedadeRuralDetalhe::CepExit()
{
    auto& q = Q_Propriedade;
    if (!Editando(q)) return;
    const QString cep = Campo(q, "CEP").AsString().trimmed();
    // The mask can leave its separator behind in an empty field: a lone "-" has no digits and
    // counts as blank. The digits serve just for this test; the search uses the text as it stands
    // in the field.
    if (SoNumeros(cep).isEmpty()) return;
    db::Query c;
    c.SQL().SetText(kTag + u" SELECT C.LOGRADOURO, CI.DESCRICAO CIDADE, CI.UF FROM KORVA_FIN.CEP C"
                           " LEFT JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE WHERE C.CEP = :CEP"_s);
    c.ParamByName(u"CEP"_s).SetAsString(cep);
    c.Open();
    // The focus is moved before the throw because nothing after it would run. The CEP typed stays
    // in the field, and street, city and state are left as they were.
    if (c.IsEmpty()) {
        if (QWidget* ie = Geral->controle(u"edtInscricao"_s)) ie->setFocus(Qt::OtherFocusReason);
        throw platform::Error(u"Cep inexistente no cadastro!"_s);
    }
    // A street already typed is kept, since it may hold a number or a reference the register
    // lacks, while city and state are replaced. With no city linked to the CEP the LEFT JOIN gives
    // nulls, and both are cleared.
    if (Campo(q, "ENDERECO").AsString().trimmed().isEmpty()) Campo(q, "ENDERECO").SetValue(Valor(c, "LOGRADOURO"));
    Campo(q, "CIDADE").SetValue(Valor(c, "CIDADE"));
    Campo(q, "UF").SetValue(Valor(c, "UF"));
    // The state was set from code and not typed, so its coded field is told to check the new
    // value.
    if (CampoCodificado* uf = Geral->codificado(u"edtUF"_s)) uf->Verifica();
}

// Saves only the property row; each sub-record has been saved by its own dialog. An exception from
// the save prevents Close, so the form stays open.
void TF_PropriedadeRuralDetalhe::B_GravaClick(QObject*)
{
    GravaRegistroProtegido(*this, Q_Propriedade);
    Close();
}

void TF_PropriedadeRuralDetalhe::FormClose(ui::CloseAction& action)
{
    // May set the action to None to keep the form open; the list must not be reloaded then, as
    // Abre would cancel the row still being edited.
    FechaRegistroProtegido(*this, Q_Propriedade, action);
    if (action != ui::CloseAction::None) {
        // The list shows what is stored (its descriptions too).
        const QVariant id = Valor(Q_Propriedade, "ID_PROPRIEDADE_RURAL");
        lista_.Abre();
        Q_Propriedade.Locate(u"ID_PROPRIEDADE_RURAL"_s, id);
    }
}

} // namespace korva::partners
