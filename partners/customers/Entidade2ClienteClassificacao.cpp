// The customer's commercial classification ("Informações Comerciais") and
// the delivery route of "Dados pessoais". Floor area, employees, level and
// tray packing come from the service type's first item; the sales channel
// from the customer type and service type. Each derivation runs only when its
// code changed since it last ran.
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "platform/ui/Dialogs.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Keeps the customer's class codes, their descriptions and the values derived from them in step.
// Leaving a coded field runs its exit method, which puts the customer row into edit where needed,
// looks the code up, shows the description and writes dependent fields through escreve. The
// service type fills floor area, employees, level and packing, then runs their exits and derives
// the sales channel. Abre sets the labels and the two remembered codes for the loaded row; it has
// to run before the exits, because they compare against those codes to decide whether to derive
// again.
const QString kTag = u"/*PRG#4358*/"_s;

// Zero counts as no code, just like an empty value. The item query in edtTipoAtendimentoExit
// depends on this, as it returns 0 for a NULL class.
bool semCodigo(const QVariant& v) { return Vazio(v) || v.toDouble() == 0; }

void aviso(const QString& m) { ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK); }

// The search every class shares: "Código" and "Descrição" ordered by key, contains by description.
QVariant pesquisaClasse(const QString& tabela, const QString& chave, const QString& filtro = {}, const QVariantMap& valores = {})
{
    // The arg call belongs to the literal alone, so the tag is added afterwards and is not scanned
    // for markers. The three values go in together, which keeps a marker inside one of them from
    // being replaced by another. For CLIENTE_TAMANHO the text ends in "FROM
    // KORVA_FIN.CLIENTE_TAMANHO  ORDER BY ID_CLIENTE_TAMANHO", since the filter is empty.
    return PesquisaCodigo5(kTag + u" SELECT %1 \"Código\", DESCRICAO \"Descrição\" FROM %2 %3 ORDER BY %1"_s.arg(chave, tabela, filtro), 1,
                           2, Operador::Contendo, {}, valores);
}

CampoTela classe(const QString& rotulo, const char* campo, const char* nome, const char* botao, const QString& tabela,
                 const QString& chave, std::function<QVariant()> pesquisar, std::function<void(CampoCodificado&)> aoSair)
{
    // The search and the exit are moved into the field description, so the handlers outlive this
    // call. Description column and width are the same for each class built here.
    return {.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo, .nome = QString::fromLatin1(nome),
            .largura = 70,
            .codigo = {.tabela = tabela, .descricao = u"DESCRICAO"_s, .chave = chave, .pesquisar = std::move(pesquisar),
                       .aoSair = std::move(aoSair), .nomeBotao = QString::fromLatin1(botao)}};
}

} // namespace

AbaClassificacao::AbaClassificacao(TF_Entidade2_Cliente& cliente) : c(cliente)
{
    auto* ds = &c.dsCliente;
    // The marker stands for the class key, which has the same name in the class table and in the
    // item table. For floor area it gives "WHERE ID_CLIENTE_METRAGEM IN (SELECT
    // I.ID_CLIENTE_METRAGEM ...)".
    const QString atendimento = u"WHERE %1 IN (SELECT I.%1 FROM KORVA_VEN.TIPO_ATENDIMENTO_ITEM I WHERE I.ID_TIPO_ATENDIMENTO = :TIPO)"_s;
    // The classes a service type admits; without one the search is refused.
    auto doAtendimento = [this](const QString& tabela, const QString& chave, const QString& filtro) {
        // Table, key and filter are captured by copy because the search runs long after the
        // constructor's locals are gone. The service type is read inside, at each search, so a
        // change made meanwhile counts.
        return [this, tabela, chave, filtro]() -> QVariant {
            const QVariant tipo = Campo(c.qryCliente, "ID_TIPO_ATENDIMENTO").Value();
            if (semCodigo(tipo)) {
                aviso(u"É Necessário Informar o Tipo de Atendimento!"_s);
                return {};
            }
            // The value for :TIPO is passed only along with the filter, because the statement
            // without a filter has no such parameter.
            return filtro.isEmpty() ? pesquisaClasse(tabela, chave)
                                    : pesquisaClasse(tabela, chave, filtro.arg(chave), {{u"TIPO"_s, tipo}});
        };
    };

    TabInfoComerciais = c.PageControl1->AddSheet(u"TabInfoComerciais"_s, u"Informações Comerciais"_s);
    auto* w = new QWidget(TabInfoComerciais);
    auto* v = new QVBoxLayout(TabInfoComerciais);
    v->addWidget(w);
    Campos = std::make_unique<LinhasCampos>(w, ds, std::initializer_list<CampoTela>{
        classe(u"Tipo Cliente"_s, "CODIGO_TIPO_CLIENTE", "edtTipoCliente", "btnTipoCliente", u"KORVA_FIN.TIPO_CLIENTE"_s,
               u"CODIGO_TIPO_CLIENTE"_s, [] { return pesquisaClasse(u"KORVA_FIN.TIPO_CLIENTE"_s, u"CODIGO_TIPO_CLIENTE"_s); },
               [this](CampoCodificado&) { edtTipoClienteExit(); }),
        classe(u"Tamanho"_s, "ID_CLIENTE_TAMANHO", "edtTamanho", "btnTamanho", u"KORVA_FIN.CLIENTE_TAMANHO"_s,
               u"ID_CLIENTE_TAMANHO"_s, [] { return pesquisaClasse(u"KORVA_FIN.CLIENTE_TAMANHO"_s, u"ID_CLIENTE_TAMANHO"_s); },
               [this](CampoCodificado&) { edtTamanhoExit(); }),
        classe(u"Tipo Atendimento"_s, "ID_TIPO_ATENDIMENTO", "edtTipoAtendimento", "btnTipoAtendimento", u"KORVA_VEN.TIPO_ATENDIMENTO"_s,
               u"ID_TIPO_ATENDIMENTO"_s, [] { return pesquisaClasse(u"KORVA_VEN.TIPO_ATENDIMENTO"_s, u"ID_TIPO_ATENDIMENTO"_s); },
               [this](CampoCodificado&) { edtTipoAtendimentoExit(); }),
        classe(u"Metragem"_s, "ID_CLIENTE_METRAGEM", "edtMetragem", "btnMetragem", u"KORVA_FIN.CLIENTE_METRAGEM"_s,
               u"ID_CLIENTE_METRAGEM"_s, doAtendimento(u"KORVA_FIN.CLIENTE_METRAGEM"_s, u"ID_CLIENTE_METRAGEM"_s, atendimento),
               [this](CampoCodificado&) { edtMetragemExit(); }),
        classe(u"Funcionários"_s, "ID_CLIENTE_FUNCIONARIOS", "edtFuncionarios", "btnFuncionarios", u"KORVA_FIN.CLIENTE_FUNCIONARIOS"_s,
               u"ID_CLIENTE_FUNCIONARIOS"_s,
               doAtendimento(u"KORVA_FIN.CLIENTE_FUNCIONARIOS"_s, u"ID_CLIENTE_FUNCIONARIOS"_s, atendimento),
               [this](CampoCodificado&) { edtFuncionariosExit(); }),
        classe(u"Publico Vendas"_s, "ID_PUBLICO_VENDAS", "edtPublico", "btnPublico", u"KORVA_VEN.PUBLICO_VENDAS"_s,
               u"ID_PUBLICO_VENDAS"_s, [] { return pesquisaClasse(u"KORVA_VEN.PUBLICO_VENDAS"_s, u"ID_PUBLICO_VENDAS"_s); },
               [this](CampoCodificado&) { edtPublicoExit(); }),
        // Every level is offered, once a service type is set.
        classe(u"Nível"_s, "ID_CLIENTE_NIVEIS", "edtNivel", "btnNivel", u"KORVA_FIN.CLIENTE_NIVEIS"_s, u"ID_CLIENTE_NIVEIS"_s,
               doAtendimento(u"KORVA_FIN.CLIENTE_NIVEIS"_s, u"ID_CLIENTE_NIVEIS"_s, {}), [this](CampoCodificado&) { edtNivelExit(); }),
        {.rotulo = u"Bandejado"_s, .campo = u"BANDEJADO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rdgBandejados"_s,
         .itens = {u"Não"_s, u"Sim"_s, u"N/A"_s}, .valores = {u"0"_s, u"1"_s, u"2"_s}, .colunas = 3},
        {.rotulo = u"Canal Vendas"_s, .campo = u"ID_CANAL_VENDAS"_s, .tipo = TipoCampo::Exibe, .nome = u"dbtCanalVendas"_s, .largura = 70},
    });
    // The fields are found by the names given above, so a renamed field has to be renamed here
    // too. The exits and Abre use these pointers without testing them.
    TipoCliente = Campos->codificado(u"edtTipoCliente"_s);
    Tamanho = Campos->codificado(u"edtTamanho"_s);
    TipoAtendimento = Campos->codificado(u"edtTipoAtendimento"_s);
    Metragem = Campos->codificado(u"edtMetragem"_s);
    Funcionarios = Campos->codificado(u"edtFuncionarios"_s);
    Publico = Campos->codificado(u"edtPublico"_s);
    Nivel = Campos->codificado(u"edtNivel"_s);
    rdgBandejados = Campos->get<ui::DBRadioGroup>("rdgBandejados");
    // Shows the customer type's DETALHES, a second text beside its description. It is no field of
    // the row, so Abre and edtTipoClienteExit have to fill it.
    lblDetalheTipoCliente = new ui::Label(QString(), w);
    lblDetalheTipoCliente->setObjectName(u"lblDetalheTipoCliente"_s);
    Campos->insereApos(u"edtTipoCliente"_s, lblDetalheTipoCliente);
    lblCanalVendas = RotuloDescricao(w, u"lblDescricaoCanalVendas"_s);
    Campos->insereApos(u"dbtCanalVendas"_s, lblCanalVendas);
    v->addStretch(1);

    // "Rota", below the fields of "Dados pessoais".
    auto* wr = new QWidget(c.tsDadosPessoais);
    // Index 1 puts the route second in the sheet's layout. With a layout of another kind the
    // widget stays a child of the sheet but is not arranged by it.
    if (auto* vp = qobject_cast<QVBoxLayout*>(c.tsDadosPessoais->layout())) vp->insertWidget(1, wr);
    Rota = std::make_unique<LinhasCampos>(wr, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Rota"_s, .campo = u"ID_CIDADE_REGIAO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtRota"_s, .largura = 70,
         .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT R.ID_CIDADE_REGIAO \"Código\", C.DESCRICAO \"Cidade\", C.UF \"UF\","
                                                      " R.KM_ROTA \"Km Rota\" FROM KORVA_FIN.CIDADE_REGIAO R"
                                                      " JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = R.ID_CIDADE"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .aoSair = [this](CampoCodificado&) { edtRotaExit(); }, .nomeBotao = u"btnRota"_s,
                    .nomeDescricao = u"lblDescricaoRota"_s}},
    });
    edtRota = Rota->codificado(u"edtRota"_s);
}

AbaClassificacao::~AbaClassificacao() = default;

void AbaClassificacao::Abre()
{
    db::Query& q = c.qryCliente;
    // Remembering the loaded codes keeps a mere pass through the fields from deriving again and
    // overwriting values the user chose earlier. An empty code is meant to be remembered as 0, the
    // value the exits set on clearing.
    vCodigoTipoClienteOld = Campo(q, "CODIGO_TIPO_CLIENTE").AsFloat();
    vIdTipoAtendimentoOld = Campo(q, "ID_TIPO_ATENDIMENTO").AsFloat();
    for (CampoCodificado* k : {TipoCliente, Tamanho, TipoAtendimento, Metragem, Funcionarios, Publico, Nivel}) k->Atualiza();
    lblDetalheTipoCliente->SetCaption(semCodigo(Valor(q, "CODIGO_TIPO_CLIENTE"))
                                          ? QString()
                                          : RetornaCampo(u"KORVA_FIN.TIPO_CLIENTE"_s, u"DETALHES"_s, u"CODIGO_TIPO_CLIENTE"_s, {},
                                                         Valor(q, "CODIGO_TIPO_CLIENTE"))
                                                .toString());
    // Shows the channel as stored in the row. It is not derived again on loading, so opening a
    // customer changes nothing.
    lblCanalVendas->SetCaption(semCodigo(Valor(q, "ID_CANAL_VENDAS"))
                                   ? QString()
                                   : RetornaCampo(u"KORVA_VEN.CANAL_VENDAS"_s, u"DESCRICAO"_s, u"ID_CANAL_VENDAS"_s, {},
                                                  Valor(q, "ID_CANAL_VENDAS"))
                                         .toString());
    // A stored route that no longer exists just leaves the description blank here; the warning is
    // kept for the user's own exit from the field.
    mostraRota(false);
}

void AbaClassificacao::edita()
{
    db::Query& q = c.qryCliente;
    // Leaves a row that is already being edited or inserted as it is, and does not try to edit a
    // closed or empty query. After it, escreve can still find the row not in edit, and tests that
    // itself.
    if (!Editando(q) && q.Active() && !q.IsEmpty()) q.Edit();
}

void AbaClassificacao::escreve(const char* campo, const QVariant& valor)
{
    db::Field& f = Campo(c.qryCliente, campo);
    if (!Editando(c.qryCliente)) return;
    // Writes only a real change: 5 over 5 and empty over NULL are skipped, empty over 5 is
    // written. This matters because the exits run each time a field is left, changed or not.
    if (Vazio(valor) ? !f.IsNull() : f.Value() != valor) f.SetValue(valor);
}

void AbaClassificacao::recusa(CampoCodificado* k, const QString& mensagem)
{
    // Warns and returns to the field without throwing, so the caller has to return by itself. The
    // code stays in the row as typed.
    aviso(mensagem);
    k->Edit->setFocus(Qt::OtherFocusReason);
}

void AbaClassificacao::edtTipoClienteExit()
{
    edita();
    db::Query& q = c.qryCliente;
    const QVariant codigo = Valor(q, "CODIGO_TIPO_CLIENTE");
    if (semCodigo(codigo)) {
        TipoCliente->Descricao->clear();
        escreve("SEQUENCIAL_TIPO_CLIENTE", {});
        escreve("CODIGO_TIPO_CLIENTE", {});
        // With 0 remembered, entering the former code again counts as a change and derives anew.
        vCodigoTipoClienteOld = 0;
        // The channel depends on the customer type, so it goes with it, whatever the service type
        // is.
        escreve("ID_CANAL_VENDAS", {});
        lblCanalVendas->clear();
        return;
    }
    // Same code as last time: the description, the sequence and the channel are left alone and no
    // query runs.
    if (codigo.toDouble() == vCodigoTipoClienteOld) return;
    vCodigoTipoClienteOld = codigo.toDouble();
    db::Query t;
    t.SQL().SetText(kTag + u" SELECT DESCRICAO, DETALHES, SEQUENCIAL_TIPO_CLIENTE FROM KORVA_FIN.TIPO_CLIENTE"
                           " WHERE CODIGO_TIPO_CLIENTE = :CODIGO"_s);
    t.ParamByName(u"CODIGO"_s).SetValue(codigo);
    t.Open();
    if (t.IsEmpty()) return recusa(TipoCliente, u"Tipo Cliente não Cadastrado!"_s);
    TipoCliente->Descricao->SetCaption(Campo(t, "DESCRICAO").AsString());
    lblDetalheTipoCliente->SetCaption(Campo(t, "DETALHES").AsString());
    // The row keeps the type's sequence number beside its code, so the two have to be written
    // together.
    escreve("SEQUENCIAL_TIPO_CLIENTE", Valor(t, "SEQUENCIAL_TIPO_CLIENTE"));
    // Without a service type the derivation waits; edtTipoAtendimentoExit runs it once that type
    // is entered.
    if (!semCodigo(Valor(q, "ID_TIPO_ATENDIMENTO"))) DerivaCanal();
}

void AbaClassificacao::edtTamanhoExit()
{
    edita();
    const QVariant codigo = Valor(c.qryCliente, "ID_CLIENTE_TAMANHO");
    if (semCodigo(codigo)) {
        Tamanho->Descricao->clear();
        escreve("ID_CLIENTE_TAMANHO", {});
        return;
    }
    // The lookup returns the description or an empty value, so a size whose description is empty
    // is treated like one that does not exist.
    const QString d = RetornaCampo(u"KORVA_FIN.CLIENTE_TAMANHO"_s, u"DESCRICAO"_s, u"ID_CLIENTE_TAMANHO"_s, {}, codigo).toString();
    Tamanho->Descricao->SetCaption(d);
    if (d.isEmpty()) recusa(Tamanho, u"Tamanho Cliente não Cadastrado!"_s);
}

void AbaClassificacao::edtTipoAtendimentoExit()
{
    edita();
    db::Query& q = c.qryCliente;
    const QVariant codigo = Valor(q, "ID_TIPO_ATENDIMENTO");
    if (semCodigo(codigo)) {
        TipoAtendimento->Descricao->clear();
        // The dependent classes are emptied together with the service type, because they were
        // valid only for it. The exits below then find no code, clear their descriptions and
        // return before they would ask for a service type.
        for (const char* k : {"ID_CLIENTE_NIVEIS", "ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_TIPO_ATENDIMENTO"}) escreve(k, {});
        vIdTipoAtendimentoOld = 0;
        // The service type is already empty, so the channel falls back to the customer type's own.
        DerivaCanal();
        edtMetragemExit();
        edtFuncionariosExit();
        edtNivelExit();
        return;
    }
    // The service type is accepted only after a customer type, since the channel needs both. The
    // focus goes to the customer type, the field that is missing.
    if (semCodigo(Valor(q, "CODIGO_TIPO_CLIENTE"))) return recusa(TipoCliente, u"É Necessário informar o Tipo de Cliente!"_s);
    if (codigo.toDouble() == vIdTipoAtendimentoOld) return;
    vIdTipoAtendimentoOld = codigo.toDouble();
    const QString d = RetornaCampo(u"KORVA_VEN.TIPO_ATENDIMENTO"_s, u"DESCRICAO"_s, u"ID_TIPO_ATENDIMENTO"_s, {}, codigo).toString();
    TipoAtendimento->Descricao->SetCaption(d);
    if (d.isEmpty()) return;
    db::Query i;
    // The lowest item key decides when the service type has several items. NVL turns a missing
    // class into 0, which the exits below turn back into an empty field: an item without floor
    // area gives 0, and edtMetragemExit then writes NULL. For BANDEJADO, 0 is a real choice,
    // "Não".
    i.SQL().SetText(kTag + u" SELECT NVL(ID_CLIENTE_METRAGEM, 0) ID_CLIENTE_METRAGEM, NVL(ID_CLIENTE_FUNCIONARIOS, 0) ID_CLIENTE_FUNCIONARIOS,"
                           " NVL(ID_CLIENTE_NIVEIS, 0) ID_CLIENTE_NIVEIS, NVL(BANDEJADO, 0) BANDEJADO"
                           " FROM KORVA_VEN.TIPO_ATENDIMENTO_ITEM WHERE ID_TIPO_ATENDIMENTO = :TIPO"
                           " ORDER BY ID_TIPO_ATENDIMENTO_ITEM LIMIT 1"_s);
    i.ParamByName(u"TIPO"_s).SetValue(codigo);
    i.Open();
    if (i.IsEmpty()) return recusa(TipoAtendimento, u"Itens do Tipo de Atendimento não Cadastrado!"_s);
    // The column names of the item query match the customer's fields, so one name serves both for
    // reading and for writing.
    for (const char* k : {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS", "BANDEJADO"}) escreve(k, Valor(i, k));
    // These run after all the codes are written: they fill the descriptions and clear the fields
    // that received 0.
    edtMetragemExit();
    edtFuncionariosExit();
    edtNivelExit();
    DerivaCanal();
}

bool AbaClassificacao::classeDoAtendimento(CampoCodificado* k, const char* campo, const QString& tabela, const QString& mensagem)
{
    // Shared by floor area and employees. No code clears the field and returns true; a code
    // without a service type, or one that no item of the service type holds, is refused with
    // false; otherwise the description is shown.
    db::Query& q = c.qryCliente;
    const QVariant codigo = Valor(q, campo);
    if (semCodigo(codigo)) {
        k->Descricao->clear();
        escreve(campo, {});
        return true;
    }
    const QVariant tipo = Valor(q, "ID_TIPO_ATENDIMENTO");
    if (semCodigo(tipo)) {
        recusa(k, u"É Necessário Informar o Tipo de Atendimento!"_s);
        return false;
    }
    db::Query e;
    // The field name also serves as the key column in both tables. EXISTS checks all the items of
    // the service type, not just the first one that supplied the default, so a user may pick
    // another admitted class. Several matching items still give a single row.
    e.SQL().SetText(kTag + u" SELECT C.DESCRICAO FROM %1 C WHERE C.%2 = :CODIGO AND EXISTS (SELECT 1 FROM KORVA_VEN.TIPO_ATENDIMENTO_ITEM I"
                           " WHERE I.ID_TIPO_ATENDIMENTO = :TIPO AND I.%2 = C.%2)"_s.arg(tabela, QString::fromLatin1(campo)));
    e.ParamByName(u"CODIGO"_s).SetValue(codigo);
    e.ParamByName(u"TIPO"_s).SetValue(tipo);
    e.Open();
    if (e.IsEmpty()) {
        // The description is cleared first, so that a refused code does not stand beside the text
        // of the one before it.
        k->Descricao->clear();
        recusa(k, mensagem);
        return false;
    }
    k->Descricao->SetCaption(Campo(e, "DESCRICAO").AsString());
    return true;
}

void AbaClassificacao::edtMetragemExit()
{
    edita();
    classeDoAtendimento(Metragem, "ID_CLIENTE_METRAGEM", u"KORVA_FIN.CLIENTE_METRAGEM"_s,
                        u"Metragem Cliente não Cadastrada para este Tipo de Atendimento!"_s);
}

void AbaClassificacao::edtFuncionariosExit()
{
    // Puts the row into edit first, because clearing an empty code goes through escreve, which
    // does nothing outside edit.
    edita();
    classeDoAtendimento(Funcionarios, "ID_CLIENTE_FUNCIONARIOS", u"KORVA_FIN.CLIENTE_FUNCIONARIOS"_s,
                        u"Funcionário Cliente não Cadastrado!"_s);
}

void AbaClassificacao::edtPublicoExit()
{
    edita();
    const QVariant codigo = Valor(c.qryCliente, "ID_PUBLICO_VENDAS");
    if (semCodigo(codigo)) {
        Publico->Descricao->clear();
        return;
    }
    // Looked up by its own key alone; the service type does not restrict the sales public.
    const QString d = RetornaCampo(u"KORVA_VEN.PUBLICO_VENDAS"_s, u"DESCRICAO"_s, u"ID_PUBLICO_VENDAS"_s, {}, codigo).toString();
    Publico->Descricao->SetCaption(d);
    if (d.isEmpty()) recusa(Publico, u"Publico Vendas não Cadastrado!"_s);
}

// The level's exit leaves the row's state as it is.
void AbaClassificacao::edtNivelExit()
{
    db::Query& q = c.qryCliente;
    const QVariant codigo = Valor(q, "ID_CLIENTE_NIVEIS");
    if (semCodigo(codigo)) {
        Nivel->Descricao->clear();
        escreve("ID_CLIENTE_NIVEIS", {});
        return;
    }
    // Requires a service type but does not compare the level with its items, in line with the
    // search, which offers them all.
    if (semCodigo(Valor(q, "ID_TIPO_ATENDIMENTO"))) return recusa(Nivel, u"É Necessário Informar o Tipo de Atendimento!"_s);
    const QString d = RetornaCampo(u"KORVA_FIN.CLIENTE_NIVEIS"_s, u"DESCRICAO"_s, u"ID_CLIENTE_NIVEIS"_s, {}, codigo).toString();
    Nivel->Descricao->SetCaption(d);
    if (d.isEmpty()) recusa(Nivel, u"Níveis Cliente não Cadastrado!"_s);
}

void AbaClassificacao::DerivaCanal()
{
    db::Query& q = c.qryCliente;
    db::Query k;
    // The pair's channel first, then the type's own; a row without a channel does not count.
    k.SQL().SetText(kTag + u" SELECT X.ID_CANAL_VENDAS, CV.DESCRICAO FROM (\n"
                           "  SELECT P.ID_CANAL_VENDAS, 1 ORDEM FROM KORVA_FIN.TIPO_CLIENTE T\n"
                           "    JOIN KORVA_FIN.TIPO_CLIENTE_CANAL P ON P.SEQUENCIAL_TIPO_CLIENTE = T.SEQUENCIAL_TIPO_CLIENTE\n"
                           "   WHERE T.CODIGO_TIPO_CLIENTE = :TIPO AND P.ID_TIPO_ATENDIMENTO = :ATENDIMENTO\n"
                           "  UNION ALL\n"
                           "  SELECT T.ID_CANAL_VENDAS, 2 FROM KORVA_FIN.TIPO_CLIENTE T WHERE T.CODIGO_TIPO_CLIENTE = :TIPO) X\n"
                           "  JOIN KORVA_VEN.CANAL_VENDAS CV ON CV.ID_CANAL_VENDAS = X.ID_CANAL_VENDAS\n"
                           " ORDER BY X.ORDEM LIMIT 1"_s);
    // A missing code is bound as 0. With no service type the first half is then meant to find
    // nothing, so that the type's own channel is taken.
    k.ParamByName(u"TIPO"_s).SetValue(semCodigo(Valor(q, "CODIGO_TIPO_CLIENTE")) ? QVariant(0) : Valor(q, "CODIGO_TIPO_CLIENTE"));
    k.ParamByName(u"ATENDIMENTO"_s).SetValue(semCodigo(Valor(q, "ID_TIPO_ATENDIMENTO")) ? QVariant(0) : Valor(q, "ID_TIPO_ATENDIMENTO"));
    k.Open();
    // When neither half gives a channel, the old one is removed from the row, since it belonged to
    // other codes.
    escreve("ID_CANAL_VENDAS", k.IsEmpty() ? QVariant() : Valor(k, "ID_CANAL_VENDAS"));
    lblCanalVendas->SetCaption(k.IsEmpty() ? QString() : Campo(k, "DESCRICAO").AsString());
}

void AbaClassificacao::mostraRota(bool avisa)
{
    db::Query& q = c.qryCliente;
    const QVariant codigo = Valor(q, "ID_CIDADE_REGIAO");
    if (semCodigo(codigo)) {
        edtRota->Descricao->clear();
        return;
    }
    db::Query r;
    // The label is composed in the query: a city Exemplo in SP with 120 km reads "Exemplo - SP -
    // Km Rota 120".
    r.SQL().SetText(kTag + u" SELECT C.DESCRICAO || ' - ' || C.UF || ' - ' || 'Km Rota ' || R.KM_ROTA DESCRICAO"
                           " FROM KORVA_FIN.CIDADE_REGIAO R JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = R.ID_CIDADE"
                           " WHERE R.ID_CIDADE_REGIAO = :ROTA"_s);
    r.ParamByName(u"ROTA"_s).SetValue(codigo);
    r.Open();
    // An unknown route blanks the label whether or not a warning follows, so the text of the
    // previous route does not remain.
    edtRota->Descricao->SetCaption(r.IsEmpty() ? QString() : Campo(r, "DESCRICAO").AsString());
    if (r.IsEmpty() && avisa) aviso(u"ATENÇÃO! Rota não localizado, por favor verifique!"_s);
}

void AbaClassificacao::edtRotaExit()
{
    // While the customer is only being viewed, leaving the field neither queries nor warns. Unlike
    // the class exits, this one does not put the row into edit.
    if (Editando(c.qryCliente)) mostraRota(true);
}

} // namespace korva::partners
