/*
 * Builds and runs the form on which a registered entity is kept as a customer: its pages, the
 * customer query with its insert, update and delete statements, the field rules and the save
 * sequence. The constructor declares the SQL to the base class, hooks the query's events and
 * creates the pages before the helper objects that extend them. FormShow then opens the secondary
 * queries and decides which controls the user may change. Saving runs from B_GravaClick through
 * GravaCliente and GravaDadosCliente, with antesDeGravar called as BeforePost to check the row and
 * turn displayed codes into stored keys. A refusal is shown to the user and then thrown as
 * platform::Abort, which B_GravaClick catches so the form stays open. The code of the current
 * customer, taken from the customer query, links the secondary queries to the row.
 */
#include "partners/customers/Entidade2Cliente.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/LinhasPendentes.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "framework/OperadorPesquisa.h"
#include "integration/Cep.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/livestock/PropriedadeRural.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"
#include "platform/core/Error.h"
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/db/Constraint.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditaCoordenada.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// The form created last: the constructor sets it, and the destructor clears it only while it still
// points at the form being destroyed.
TF_Entidade2_Cliente* F_Entidade2_Cliente = nullptr;

namespace {

// An SQL comment put in front of statements, so it travels with the text without changing the
// result.
const QString kTag = u"/*PRG#4358*/"_s;

// Columns of the insert and the update statements.
const QStringList kColunas = {
    u"SEQUENCIAL_MODELO_ROTULO"_s, u"SEQUENCIAL_REGIAO_VENDA"_s, u"SEQUENCIAL_SITUACAO_CLIENTE"_s, u"CODIGO_CONTA_CONTABIL"_s,
    u"RAZAO_SOCIAL"_s, u"NOME_FANTAZIA"_s, u"ENDERECO"_s, u"NUMERO"_s, u"BAIRRO"_s, u"CIDADE"_s, u"UF"_s, u"CEP"_s,
    u"CAIXA_POSTAL"_s, u"E_MAIL"_s, u"FONE"_s, u"FAX"_s, u"CGC"_s, u"INSCRICAO_ESTADUAL"_s, u"CEP_COBRANCA"_s,
    u"ENDERECO_COBRANCA"_s, u"NUMERO_COBRANCA"_s, u"BAIRRO_COBRANCA"_s, u"CIDADE_COBRANCA"_s, u"CAIXA_POSTAL_COBRANCA"_s,
    u"FONE_COBRANCA"_s, u"FAX_COBRANCA"_s, u"E_MAIL_COBRANCA"_s, u"CNPJ_COBRANCA"_s, u"UF_COBRANCA"_s,
    u"PONTO_REFERENCIA_COBRANCA"_s, u"CODIGO_CIDADE"_s, u"CODIGO_CIDADE_COBRANCA"_s, u"LATITUDE"_s, u"LONGITUDE"_s,
    u"LATITUDE_COBRANCA"_s, u"LONGITUDE_COBRANCA"_s, u"PONTO_REFERENCIA"_s, u"HORARIO_ENTREGA"_s, u"TIPO_PESSOA"_s,
    u"SUFRAMA"_s, u"DATA_VALIDADE_SUFRAMA"_s, u"CGC_MATRIZ"_s, u"SEQUENCIAL_TIPO_CLIENTE"_s, u"CONTATO"_s,
    u"CARGO_CONTATO"_s, u"CODIGO_EAN"_s, u"INSCRICAO_MUNICIPAL"_s, u"SEQUENCIA_ENTREGA"_s, u"ORGAO_PUBLICO"_s,
    u"ID_SETOR_ENTREGA"_s, u"ID_TIPO_CADASTRO"_s, u"TIPO_TROCA"_s, u"ESPECIE_PAGAMENTO"_s, u"SEQUENCIAL_TABELA_PRECO"_s,
    u"OBSERVACAO"_s, u"QUEBRA_NOTA_ITENS"_s, u"QUEBRA_NOTA_LINHA"_s, u"TOTAL_ITENS_QUEBRA"_s,
    u"QUANTIDADE_DIAS_BLOQUEIO"_s, u"LIMITE_DATA_PRODUCAO"_s, u"BLOQUEIO_AUTOMATICO"_s, u"INCLUIR_TAXA_ADICIONAL"_s,
    u"PERCENTUAL_MORA_DIARIA"_s, u"ID_TIPO_TABELA"_s, u"ID_TIPO_FATURAMENTO"_s, u"ID_ARQUIVO_FATURAMENTO"_s, u"ORIGEM"_s,
    u"PERMITIR_DESCONTO_ESPECIAL"_s, u"REGIME_RICMS_DECRETO_49113"_s, u"INCLUIR_TELEMARKETING"_s,
    u"BENEFICIO_PIS_COFINS"_s, u"OBS_PIS_COFINS_BENEFICIO"_s, u"ALIQUOTA_PIS"_s, u"ALIQUOTA_COFINS"_s,
    u"UTILIZA_PARAMETRO_EXPORTACAO"_s, u"ISENTA_PEPS"_s, u"CONSUMIDOR_FINAL"_s, u"ISENTO_SUBSTITUICAO_TRIBUTARIA"_s,
    u"DESCONTO_VENDA_ECF"_s, u"EXPORTAR_MODULO_PDV"_s, u"ID_CIDADE_REGIAO"_s, u"ID_CLIENTE_TAMANHO"_s,
    u"ID_TIPO_ATENDIMENTO"_s, u"ID_CLIENTE_METRAGEM"_s, u"ID_CLIENTE_FUNCIONARIOS"_s, u"ID_PUBLICO_VENDAS"_s,
    u"ID_CANAL_VENDAS"_s, u"ID_CLIENTE_NIVEIS"_s, u"BANDEJADO"_s, u"EXIGE_INF_PEDIDO_COMPRA_XML"_s,
    u"PERMITE_EXPEDIR_PROD_VENCIDO"_s, u"COBRAR_FRETE_VENDA"_s, u"CODIGO_MODALIDADE_FRETE"_s,
    u"LAYOUT_ETQ_CLIENTE_EXPEDICAO"_s, u"ID_LAYOUT_ARQUIVO_EXP_REC"_s, u"HORARIO_RECEBIMENTO"_s,
    u"CALCULA_ICMSST_ANTECIPADO"_s, u"MOTIVO_ICMSST_ANTECIPADO"_s, u"LIMINAR_EXCLUIR_ICMS_BASE_PIS"_s,
    u"ENVIAR_ARQUIVO_EXPEDICAO_EMAIL"_s, u"DIAS_VENCIMENTO_PERMITIDOS"_s, u"UTILIZA_DIAS_FIXOS_VENCIMENTO"_s,
    u"TIPO_DIAS_PERMITIDOS"_s, u"DIAS_SEMANA_PERMITIDOS"_s, u"IMPRIMIR_PESO_PADRAO_DANFE"_s, u"FORMA_ANALISE_CREDITO"_s};
// Written by the insert only.
const QStringList kSoInsere = {u"CODIGO_CLIENTE"_s, u"ID_ENTIDADE"_s, u"COMPRA_SEG_HORARIO"_s, u"COMPRA_TER_HORARIO"_s,
                               u"COMPRA_QUA_HORARIO"_s, u"COMPRA_QUI_HORARIO"_s, u"COMPRA_SEX_HORARIO"_s,
                               u"COMPRA_SAB_HORARIO"_s, u"LIMITE_CREDITO_SOLICITADO"_s, u"STATUS_COMPRA"_s};

// Gives the value expression of one column in the INSERT. A plain column becomes its placeholder,
// so CIDADE gives ":CIDADE"; two columns are wrapped so that null is stored as '0' or 0. The CAST
// gives the placeholder a type inside COALESCE. sqlAltera reuses this function for one of the two.
QString valorInsere(const QString& c)
{
    if (c == u"INSCRICAO_ESTADUAL"_s) return u"COALESCE(CAST(:INSCRICAO_ESTADUAL AS varchar), '0')"_s;
    if (c == u"IMPRIMIR_PESO_PADRAO_DANFE"_s) return u"COALESCE(CAST(:IMPRIMIR_PESO_PADRAO_DANFE AS integer), 0)"_s;
    return u":"_s + c;
}

// Reads one customer by ID_ENTIDADE, adding to the view the descriptions the screen shows beside
// its codes. The left joins keep the customer when a code is blank or has no match, while the
// inner join on CLIENTE gives no row for an entity that is not a customer. The credit request
// joined is the one CLIENTE.ID_LIMITE_SOLICITACAO points to. LIMITE_CREDITO_AJUSTADO prefers the
// granted limit: limit 3000 with request 5000 gives 3000, limit 0 with request 5000 gives 5000.
QString sqlCliente()
{
    return kTag + u" SELECT V.*, CC.CONTA, CC.DESCRICAO DESCRICAO_CONTA, TC.CODIGO CODIGO_TIPO_CADASTRO,\n"
                  "       TC.DESCRICAO DESCRICAO_TIPO_CADASTRO, TF.DESCRICAO DESCRICAO_TIPO_FATURAMENTO,\n"
                  "       TP.DESCRICAO DESCRICAO_TABELA_PRECO, TP.NUMERO_TABELA, AF.DESCRICAO DESCRICAO_ARQUIVO_FATURAMENTO,\n"
                  "       TA.DESCRICAO DESC_FORMA_ANALISE_CREDITO, LE.DESCRICAO LAYOUT_ETQ_CLIENTE_DESCRICAO,\n"
                  "       LA.DESCRICAO DESCRICAO_LAYOUT, LS.VALOR_SOLICITADO, LS.SITUACAO,\n"
                  "       CASE LS.SITUACAO WHEN 'A' THEN 'Aprovado' WHEN 'P' THEN 'Pendente' WHEN 'E' THEN 'Em Avaliação'\n"
                  "                        WHEN 'C' THEN 'Recusada' END INFO_SITUACAO,\n"
                  "       CASE WHEN NVL(V.LIMITE_CREDITO, 0) = 0 AND NVL(LS.VALOR_SOLICITADO, 0) = 0 THEN LS.VALOR_SOLICITADO\n"
                  "            WHEN V.LIMITE_CREDITO > 0 THEN V.LIMITE_CREDITO\n"
                  "            WHEN LS.VALOR_SOLICITADO > 0 THEN LS.VALOR_SOLICITADO\n"
                  "            ELSE NVL(LS.VALOR_SOLICITADO, 0) END LIMITE_CREDITO_AJUSTADO\n"
                  "  FROM KORVA_FIN.V_CLIENTE V\n"
                  "  JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = V.ID_ENTIDADE\n"
                  "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = V.CODIGO_CONTA_CONTABIL\n"
                  "  LEFT JOIN KORVA_FIN.TIPO_CADASTRO TC ON TC.ID_TIPO_CADASTRO = V.ID_TIPO_CADASTRO\n"
                  "  LEFT JOIN KORVA_VEN.TIPO_FATURAMENTO TF ON TF.ID_TIPO_FATURAMENTO = V.ID_TIPO_FATURAMENTO\n"
                  "  LEFT JOIN KORVA_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO\n"
                  "  LEFT JOIN KORVA_VEN.ARQUIVO_FATURAMENTO AF ON AF.ID_ARQUIVO_FATURAMENTO = V.ID_ARQUIVO_FATURAMENTO\n"
                  "  LEFT JOIN KORVA_FIN.TIPO_ANALISE_CREDITO TA ON TA.ID_TIPO_ANALISE_CREDITO = C.FORMA_ANALISE_CREDITO\n"
                  "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = C.LAYOUT_ETQ_CLIENTE_EXPEDICAO\n"
                  "  LEFT JOIN KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC LA ON LA.ID_LAYOUT_ARQUIVO_EXP_REC = V.ID_LAYOUT_ARQUIVO_EXP_REC\n"
                  "  LEFT JOIN (SELECT L.CODIGO_CLIENTE, L.VALOR_SOLICITADO, L.SITUACAO, MAX(L.ID_LIMITE_SOLICITACAO) ID_LIMITE_SOLICITACAO\n"
                  "               FROM KORVA_FIN.LIMITE_SOLICITACAO L\n"
                  "              WHERE L.CODIGO_CLIENTE = (SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE)\n"
                  "              GROUP BY L.CODIGO_CLIENTE, L.VALOR_SOLICITADO, L.SITUACAO) LS\n"
                  "         ON LS.ID_LIMITE_SOLICITACAO = C.ID_LIMITE_SOLICITACAO\n"
                  " WHERE V.ID_ENTIDADE = :ID_ENTIDADE\n"
                  " ORDER BY V.RAZAO_SOCIAL"_s;
}

// The insert writes both lists. LIMITE_CREDITO and LIMITE_CREDITO_AJUSTADO are in neither, so a
// limit typed on the form does not reach CLIENTE through these statements; InsereLimiteCredito
// files it as a request instead.
QString sqlInsere() { return SqlInserePapel(kTag, u"KORVA_FIN.CLIENTE"_s, kSoInsere + kColunas, valorInsere); }

// The update leaves out the insert-only columns, so the customer's code and entity stay as first
// stored. The weight flag alone keeps its null-to-0 wrapper here; INSCRICAO_ESTADUAL is bound as
// it stands, unlike in the insert.
QString sqlAltera()
{
    return SqlAlteraPapel(kTag, u"KORVA_FIN.CLIENTE"_s, kColunas, u"ID_ENTIDADE"_s, [](const QString& c) {
        return c == u"IMPRIMIR_PESO_PADRAO_DANFE"_s ? valorInsere(c) : u":"_s + c;
    });
}

// The exports of the customer whose code is bound as :CHAVE.
QString sqlExportacoesCliente()
{
    // Meant to be embedded in an IN (...) list. The statement around it must bind :CHAVE, and both
    // users pass the customer code as text, since the key is compared as text.
    return u"SELECT E.ID_TABELA_EXPORTAR FROM KORVA_PDV.TABELA_EXPORTAR E\n"
           "  JOIN KORVA_PDV.TABELA_BASE B ON B.ID_TABELA_BASE = E.ID_TABELA_BASE\n"
           " WHERE B.TABLE_OWNER_VELMORRA = 'KORVA_FIN' AND B.TABLE_NAME_VELMORRA = 'CLIENTE' AND E.CHAVE = :CHAVE"_s;
}

// The field's text without surrounding blanks, so a field holding nothing but spaces counts as
// empty in the checks below.
QString texto(const db::DataSet& q, const char* c) { return Campo(q, c).AsString().trimmed(); }
// Treats a code of zero like a missing one. The comparison is textual after trimming: " 0 " counts
// as zero, "00" does not.
bool vazioOuZero(const QVariant& v) { return Vazio(v) || v.toString().trimmed() == u"0"_s; }

// The check's message with its icon, the control's page in front and the control focused; the post stops.
[[noreturn]] void recusa(ui::PageControl* paginas, QWidget* foco, const QString& mensagem, ui::MsgDlgType tipo)
{
    // The message comes first and the focus after it, so the cursor is on the offending field once
    // the user closes the dialog. Custom is the case for a plain message without an icon.
    if (tipo == ui::MsgDlgType::Custom) ui::Dialogs::ShowMessage(mensagem);
    else ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
    // Callers pass a null control when no single field is to blame; the page then stays where it
    // is.
    if (foco && paginas) paginas->FocusControl(foco);
    // Thrown inside BeforePost, this stops the post. GravaDadosCliente passes it on unchanged and
    // B_GravaClick swallows it, so the user sees one message and keeps the form.
    throw platform::Abort();
}

// The page a control lies on (for the update errors).
void mostra(ui::PageControl* paginas, ui::TabSheet* pagina, QWidget* foco)
{
    paginas->SetActivePage(pagina);
    if (foco && foco->isEnabled()) foco->setFocus(Qt::OtherFocusReason);
}

// Runs a query and returns the first column of its first row. A null result means either no row or
// a null value in that column, so the existence tests select the constant 1, where null can only
// mean no row.
QVariant consulta(const QString& sql, const std::vector<std::pair<QString, QVariant>>& parametros)
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [n, v] : parametros) q.ParamByName(n).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

} // namespace

// Brings a Brazilian postal code to the 00000-000 form that the lookups in KORVA_FIN.CEP compare
// as text. "12345678" and "12.345-678" both become "12345-678"; a value without exactly eight
// digits comes back merely trimmed.
QString CepFormatado(const QString& cep)
{
    const QString t = cep.trimmed();
    const QString digitos = SoNumeros(t);
    if (digitos.size() != 8) return t;
    // Eight digits are not enough: with any character besides digits, hyphen, dot or space the
    // text is returned as typed. "A12345678" therefore stays "A12345678" instead of losing its
    // letter.
    for (QChar c : t)
        if (!c.isDigit() && c != u'-' && c != u'.' && c != u' ') return t;
    return digitos.left(5) + u'-' + digitos.mid(5);
}

// Formats a value for display and returns it untouched whenever it does not fit the mask exactly,
// so an odd stored value stays readable. With mask 99.999.999/9999-99, "11222333444455" gives
// "11.222.333/4444-55", while a value of 13 digits is returned as it was.
QString ComMascara(const QString& valor, const QString& mascara)
{
    // The value's letters and digits fill the mask's places in turn: a digit
    // place takes a digit, a letter or any-character place either (a CNPJ may
    // hold letters), in capitals after ">".
    QString bruto;
    // Punctuation already in the value is dropped first, so a value stored with or without its
    // mask ends up the same.
    for (QChar c : valor)
        if (c.isLetterOrNumber()) bruto += c;
    // A mask may carry further sections after semicolons; the part before the first one holds the
    // places to fill.
    const QString m = mascara.section(u';', 0, 0);
    QString saida;
    int n = 0;
    bool maiusculas = false;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'\\') {
            // A backslash makes the next mask character a literal, copied even if it would
            // otherwise be a place. A backslash at the very end adds nothing.
            if (++i < m.size()) saida += m[i];
        } else if (c == u'>' || c == u'<') {
            maiusculas = c == u'>' && !(i + 1 < m.size() && m[i + 1] == u'<');
        } else if (QStringLiteral("09#").contains(c)) {
            // Running out of characters, or meeting a letter where a digit belongs, gives up the
            // whole formatting rather than showing a half-filled mask.
            if (n >= bruto.size() || !bruto[n].isDigit()) return valor;
            saida += bruto[n++];
        } else if (QStringLiteral("LlAaCc").contains(c)) {
            if (n >= bruto.size()) return valor;
            saida += maiusculas ? bruto[n++].toUpper() : bruto[n++];
        } else if (c != u'!') {
            saida += c;
        }
    }
    // Characters left over would be lost on the screen, so the mask is used only if it consumed
    // all of them. An empty value also comes back as it is, instead of as bare punctuation.
    return n == bruto.size() && n > 0 ? saida : valor;
}

// Answers only whether the key is accepted; the character that TeclaCoordenada returns is not
// passed on.
bool FiltraTeclaCoordenada(const QString& texto, QChar tecla) { return !ui::TeclaCoordenada(texto, tecla).isNull(); }

// qryCliente and dsCliente are the base's Q_Papel and DS_Papel, so the handlers set here act on
// the dataset the base class works with. The other data sources each wrap a query owned by this
// form. The 1 passed to the base is the entity type code also used by RegistraCliente and by the
// type conditions in this form's SQL.
TF_Entidade2_Cliente::TF_Entidade2_Cliente(QWidget* owner)
    : TF_Entidade2_Papel(owner, 1), qryCliente(Q_Papel), dsCliente(DS_Papel), dsLocalEntrega(&qryLocalEntrega),
      dsMatriz(&qryMatriz), dsFilial(&qryFilial), DS_Limite(&Q_Limite), DS_Documentacao(&Q_Documentacao),
      DS_Entidade2_Proprietario(&Q_Entidade2_Proprietario), DS_Bloqueio(&Q_Bloqueio)
{
    setObjectName(u"F_Entidade2_Cliente"_s);
    SetCaption(u"Entidade Cliente"_s);
    F_Entidade2_Cliente = this;
    using E = TEntidade;
    // identidade pairs customer columns with the entity members they mirror. novaLinha given here
    // supplies CODIGO_CLIENTE from the entity's code, which the method novaLinha below does not
    // set. The delete is keyed by the old ID_ENTIDADE.
    Declara({.sql = sqlCliente(), .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s,
             .identidade = {{u"TIPO_PESSOA"_s, &E::TipoPessoa}, {u"UF"_s, &E::UF}, {u"CEP"_s, &E::CEP},
                            {u"CIDADE"_s, &E::Cidade}, {u"FONE"_s, &E::Fone}, {u"INSCRICAO_ESTADUAL"_s, &E::IE},
                            {u"NOME_FANTAZIA"_s, &E::Fantasia}, {u"RAZAO_SOCIAL"_s, &E::Nome},
                            {u"ENDERECO"_s, &E::Endereco}, {u"NUMERO"_s, &E::Numero}},
             .novaLinha = [](db::DataSet& q, const E& e) { Campo(q, "CODIGO_CLIENTE").SetAsInteger(e.CodigoEntidade); }});
    // Keys are constraint names in lower case, texts are what the user reads when the database
    // refuses the row. GravaDadosCliente also uses the name to choose a page: a new key starting
    // with fin0010 leads to the Preferências page unless it gets its own branch there.
    MensagensRestricao = {{u"fin0010_0051"_s, u"A situação do cliente não pode ser nula."_s},
                          {u"fin0010_0060"_s, u"O tipo de troca não pode estar indefinido."_s},
                          {u"fin0010_0057"_s, u"A espécie de pagamento não pode estar indefinida."_s},
                          // Another workstation made this partner a customer first.
                          {u"cliente_pkey"_s, u"Este parceiro já foi cadastrado como cliente por outro usuário!"_s},
                          {u"cliente_id_entidade_key"_s, u"Este parceiro já foi cadastrado como cliente por outro usuário!"_s}};
    // The masks must be read before the pages are built: criaDadosPessoais hands MASK_CNPJ to the
    // head-office field at creation.
    MASK_CNPJ = ParametroSistema(u"MASCARA_CNPJ"_s).toString();
    MASK_CPF = ParametroSistema(u"MASCARA_CPF"_s).toString();

    // These handlers are set before any page exists, while the query is not yet used by the
    // controls. Opening or scrolling the query runs AtualizaRede, which depends on the queries
    // that criaRede prepares.
    qryCliente.OnNewRecord = [this](db::DataSet&) { novaLinha(); };
    qryCliente.BeforePost = [this](db::DataSet&) { antesDeGravar(); };
    // The formats and the change handler are attached to the fields on each opening. Changing
    // CGC_MATRIZ reloads the Rede page at once, and AfterScroll does the same when the current row
    // changes.
    qryCliente.AfterOpen = [this](db::DataSet& q) {
        for (const char* c : {"LIMITE_CREDITO", "LIMITE_CREDITO_AJUSTADO"}) Campo(q, c).DisplayFormat = u"###,###,##0.00"_s;
        Campo(q, "DESCONTO_VENDA_ECF").DisplayFormat = u"##0.00"_s;
        Campo(q, "CGC_MATRIZ").OnChange = [this](db::Field&) { AtualizaRede(); };
    };
    qryCliente.AfterScroll = [this](db::DataSet&) { AtualizaRede(); };

    // The sheets are created in the order the tabs appear, and before the functions that fill
    // them, since each of those uses its sheet as parent.
    PageControl1 = CriaPaginas();
    tsDadosPessoais = PageControl1->AddSheet(u"tsDadosPessoais"_s, u"Dados pessoais"_s);
    tsEnderecoCobranca = PageControl1->AddSheet(u"tsEnderecoCobranca"_s, u"Endereços"_s);
    TbSCredito = PageControl1->AddSheet(u"TbSCredito"_s, u"Crédito"_s);
    tsPreferencias = PageControl1->AddSheet(u"tsPreferencias"_s, u"Preferências"_s);
    tsRede = PageControl1->AddSheet(u"tsRede"_s, u"Rede"_s);
    tabSuframa = PageControl1->AddSheet(u"tabSuframa"_s, u"Suframa"_s);
    tsBloqueios = PageControl1->AddSheet(u"tsBloqueios"_s, u"Bloqueios"_s);
    tsObservacoes = PageControl1->AddSheet(u"tsObservacoes"_s, u"Observações"_s);
    criaDadosPessoais();
    criaEnderecos();
    criaCredito();
    criaPreferencias();
    criaRede();
    criaSuframa();
    criaBloqueios();
    {
        auto* v = new QVBoxLayout(tsObservacoes);
        auto* memo = Liga(new ui::DBMemo(tsObservacoes), &dsCliente, "OBSERVACAO", "DBMemoObservacao");
        v->addWidget(memo);
    }
    PageControl1->OnChange = [this](QObject*) {
        ui::TabSheet* pagina = PageControl1->ActivePage();
        // For a new customer, entering the address page runs the same step as leaving the postal
        // code field, because the code was copied from the entity by novaLinha and not typed
        // there.
        if (pagina == tsEnderecoCobranca && qryCliente.State() == db::DataSetState::Insert) dbeCEPExit();
        // A page change can come while the form is still under construction; the steps below need
        // the extra pages, which are created after this handler is set.
        if (!Abas) return;
        // Entering "Agentes de Vendas" shows the links as they are now (the agent form may have changed them).
        if (pagina == Abas->Agentes->TbsCliente_Repres) Abas->Agentes->Abre();
        if (pagina == tsPreferencias) {
            Abas->PagePreferencias->SetActivePage(Abas->Cobranca->TsEspecieCobranca);
            // A read-only form (inactive partner, another origin) keeps the reason closed.
            Abas->Expedicao->HabilitaMotivoAntecipacaoICMSST(Hub().Ativa() && OrigemPropria() &&
                                                             Campo(qryCliente, "CALCULA_ICMSST_ANTECIPADO").AsInteger() == 1);
        }
    };
    // The helpers receive the form itself, so they come after its pages, fields and queries exist.
    Abas = std::make_unique<AbasCliente>(*this);
    Contabilidade = std::make_unique<ContabilidadeCliente>(*this);
    Donos = std::make_unique<ProprietariosCliente>(*this);
    Registros = std::make_unique<OcorrenciasCliente>(*this);
    Contatos = std::make_unique<ContatosCliente>(*this);
    Propriedades = std::make_unique<PropriedadesCliente>(*this);
    CriaBotaoAnexos(*this);
    PageControl1->SetActivePage(tsDadosPessoais);
}

TF_Entidade2_Cliente::~TF_Entidade2_Cliente()
{
    // The helpers go first, while the form they were given and its queries are still whole.
    Contabilidade.reset();
    Donos.reset();
    Registros.reset();
    Contatos.reset();
    Propriedades.reset();
    // The branch query reads its parameter from the head-office query, so the detail is closed
    // before its master.
    qryFilial.Close();
    qryMatriz.Close();
    qryLocalEntrega.Close();
    if (F_Entidade2_Cliente == this) F_Entidade2_Cliente = nullptr;
}

// The customer's code, or 0 when the query is closed or has no row. Callers treat 0 as "no
// customer" and bind null instead. For a new customer this is already the code given at the start
// of the insert.
qint64 TF_Entidade2_Cliente::CodigoCliente() const
{
    return qryCliente.Active() && !qryCliente.IsEmpty() ? Campo(qryCliente, "CODIGO_CLIENTE").AsInteger() : 0;
}

// ---- Dados pessoais ------------------------------------------------------------

void TF_Entidade2_Cliente::criaDadosPessoais()
{
    auto* v = new QVBoxLayout(tsDadosPessoais);
    auto* w = new QWidget(tsDadosPessoais);
    v->addWidget(w);
    auto* ds = &dsCliente;
    const QString usuario = UsuarioBanco();
    // Each entry describes one field, and its nome is the key by which get, rotulo, codificado and
    // controle find the control later; a renamed entry must be renamed in those calls too. Tax
    // number and state registration are read-only here because they are copied from the entity.
    DadosPessoais = std::make_unique<LinhasCampos>(w, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"CNPJ/CPF"_s, .campo = u"CGC"_s, .nome = u"dbeCGC"_s, .largura = 160, .somenteLeitura = true,
         .nomeRotulo = u"Label5"_s},
        {.rotulo = u"Insc. Estadual"_s, .campo = u"INSCRICAO_ESTADUAL"_s, .nome = u"dbeInscricaoEstadual"_s, .largura = 140,
         .somenteLeitura = true, .mesmaLinha = true},
        {.rotulo = u"Insc. Municipal"_s, .campo = u"INSCRICAO_MUNICIPAL"_s, .nome = u"dbeInscricaoMunicipal"_s, .largura = 140,
         .tamanho = 20, .caixa = Caixa::Maiusculas, .mesmaLinha = true, .nomeRotulo = u"lblInscricaoMunicipal"_s},
        {.rotulo = u"CNPJ da Matriz"_s, .campo = u"CGC_MATRIZ"_s, .nome = u"dbeCgcMatriz"_s, .largura = 160,
         .caixa = Caixa::Maiusculas, .mascara = MASK_CNPJ},
        {.rotulo = u"Situação"_s, .campo = u"CODIGO_SITUACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBESITUACAO"_s,
         .largura = 70,
         .codigo = {.pesquisa = kTag + u" SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO \"Código\" FROM KORVA_FIN.SITUACAO_CLIENTE"
                                       " WHERE UPPER(DESCRICAO) LIKE :WORDSEARCH ORDER BY CODIGO_SITUACAO"_s,
                    .tabela = u"KORVA_FIN.SITUACAO_CLIENTE"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_SITUACAO"_s,
                    .nomeBotao = u"sbPesquisaSituacao"_s, .nomeDescricao = u"DBText4"_s},
         .nomeRotulo = u"Label13"_s},
        {.rotulo = u"Região Venda"_s, .campo = u"SEQUENCIAL_REGIAO_VENDA"_s, .tipo = TipoCampo::Codigo, .nome = u"dbeRegiaoVenda"_s,
         .largura = 70,
         .codigo = {.pesquisa = u"SELECT /*PRG#4358*/ NOME \"Nome\", SEQUENCIAL_REGIAO_VENDA \"Código\" FROM KORVA_FIN.REGIAO_VENDA"
                                " WHERE (NOME LIKE :wordsearch)"_s,
                    .tabela = u"KORVA_FIN.REGIAO_VENDA"_s, .descricao = u"NOME"_s, .chave = u"SEQUENCIAL_REGIAO_VENDA"_s,
                    .nomeBotao = u"sbPesquisaRegiao"_s, .nomeDescricao = u"DBTextRegiao"_s}},
        {.rotulo = u"Setor Entrega"_s, .campo = u"CODIGO_SETOR_ENTREGA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit19"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_VEN.SETOR_ENTREGA"_s, .descricao = u"Descricao"_s, .chave = u"Codigo_Setor_Entrega"_s,
                    .pesquisar = [] {
                        // The two numbers after the SQL text belong to the operator search; they
                        // must be looked at again if the selected columns change order.
                        return PesquisaCodigo5(u"SELECT /*PRG#4358*/ Descricao \"Descrição\", Codigo_Setor_Entrega \"Código\""
                                               " FROM KORVA_VEN.Setor_Entrega "_s, 2, 1, Operador::Iniciado);
                    },
                    .nomeBotao = u"b_Setor"_s, .nomeDescricao = u"DBTextSetor"_s}},
        {.rotulo = u"Tipo Cadastro"_s, .campo = u"CODIGO_TIPO_CADASTRO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit20"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_CADASTRO"_s, .descricao = u"Descricao"_s, .chave = u"Codigo"_s,
                    .pesquisar = [usuario] {
                        QString u = usuario;
                        // A quote in the user name is doubled so that it stays inside the SQL
                        // literal: A'B becomes A''B.
                        u.replace(u'\'', u"''"_s);
                        // The user's name is bound: the operator search's SQL carries it as a literal of one word.
                        return PesquisaCodigo5(kTag + u" SELECT DISTINCT T.Descricao \"Descrição\", T.Codigo \"Código\""
                                                      " FROM KORVA_FIN.TIPO_CADASTRO T"
                                                      " JOIN korva_fin.tipo_cadastro_usuario U ON U.ID_TIPO_CADASTRO = T.ID_TIPO_CADASTRO"
                                                      " WHERE U.USUARIO = '%1'"_s.arg(u),
                                               2, 1, Operador::Iniciado, u"2"_s);
                    },
                    .nomeBotao = u"b_tipo_cadastro"_s, .nomeDescricao = u"DBTextTipoCadastro"_s}},
        {.rotulo = u"Suframa"_s, .campo = u"SUFRAMA"_s, .nome = u"dbeSuframa"_s, .largura = 120, .tamanho = 20,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Validade Suframa"_s, .campo = u"DATA_VALIDADE_SUFRAMA"_s, .tipo = TipoCampo::Data, .nome = u"dbdValidadeSuframa"_s,
         .largura = 110, .mesmaLinha = true},
        {.rotulo = u"Sequência Entrega"_s, .campo = u"SEQUENCIA_ENTREGA"_s, .nome = u"dbeSequenciaEntrega"_s, .largura = 90,
         .tamanho = 20, .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Órgão Público"_s, .campo = u"ORGAO_PUBLICO"_s, .tipo = TipoCampo::Marca, .nome = u"cbOrgaoPublico"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Contato"_s, .campo = u"CONTATO"_s, .nome = u"dbeContato"_s, .tamanho = 60, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Cargo Contato"_s, .campo = u"CARGO_CONTATO"_s, .nome = u"dbeCargoContato"_s, .largura = 180, .tamanho = 60,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Código EAN"_s, .campo = u"CODIGO_EAN"_s, .nome = u"dbeCodigoEan"_s, .largura = 140, .tamanho = 20,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
    });
    Label5 = DadosPessoais->rotulo(u"dbeCGC"_s);
    dbeCGC = DadosPessoais->get<ui::DBEdit>("dbeCGC");
    dbeCgcMatriz = DadosPessoais->get<ui::DBEdit>("dbeCgcMatriz");
    dbeInscricaoMunicipal = DadosPessoais->get<ui::DBEdit>("dbeInscricaoMunicipal");
    lblInscricaoMunicipal = DadosPessoais->rotulo(u"dbeInscricaoMunicipal"_s);
    Situacao = DadosPessoais->codificado(u"DBESITUACAO"_s);
    RegiaoVenda = DadosPessoais->codificado(u"dbeRegiaoVenda"_s);
    SetorEntrega = DadosPessoais->codificado(u"DBEdit19"_s);
    TipoCadastro = DadosPessoais->codificado(u"DBEdit20"_s);
    // A region chosen in browse state puts an existing customer into edit.
    RegiaoVenda->AoEncontrar = [this](CampoCodificado&) {
        HabilitaSituacaoCliente(Campo(Hub().qryEntidade, "ID_ENTIDADE").AsInteger());
    };

    // The credit-limit panel.
    panLimiteCredito = new QWidget(tsDadosPessoais);
    panLimiteCredito->setObjectName(u"panLimiteCredito"_s);
    auto* h = new QHBoxLayout(panLimiteCredito);
    h->setContentsMargins(0, 0, 0, 0);
    // Bound to the computed limit, which the customer's insert and update do not write. What
    // counts on saving is the text shown here: GravaCliente compares it with the text remembered
    // by FormShow to see whether a new limit was typed.
    DBE_LimiteCliente = Liga(new ui::DBEdit(panLimiteCredito), &dsCliente, "LIMITE_CREDITO_AJUSTADO", "DBE_LimiteCliente");
    DBE_LimiteCliente->setFixedWidth(140);
    DBE_LimiteCliente->setAlignment(Qt::AlignRight);
    DBT_Situacao = Liga(new ui::DBText(panLimiteCredito), &dsCliente, "INFO_SITUACAO", "DBT_Situacao");
    DBT_Situacao->setStyleSheet(u"font-weight: bold"_s);
    B_SolicitarCredito = Botao(panLimiteCredito, u"B_SolicitarCredito"_s, u"Solicitar Crédito"_s);
    // The request is opened for the code at the moment of the click, not for the one present when
    // the button was made.
    B_SolicitarCredito->OnClick = [this](QObject*) { SolicitaCreditoCliente(CodigoCliente()); };
    h->addWidget(Rotulo(panLimiteCredito, u"Limite de Crédito"_s, DBE_LimiteCliente));
    h->addWidget(DBE_LimiteCliente);
    h->addWidget(DBT_Situacao);
    h->addWidget(B_SolicitarCredito);
    h->addStretch(1);
    v->addWidget(panLimiteCredito);
    v->addWidget(criaProprietarios(tsDadosPessoais), 1);
}

// Leaves the customer's situation open only while the entity is not yet a customer, that is, while
// the type 1 relationship or the CLIENTE row is absent. Once both exist the query finds a row, and
// the edit, its search button, its label and its description are closed together.
void TF_Entidade2_Cliente::HabilitaSituacaoCliente(qint64 idEntidade)
{
    const QVariant tem = consulta(kTag + u" SELECT 1 FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R\n"
                                         "  JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE\n"
                                         "  JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = R.ID_ENTIDADE\n"
                                         " WHERE R.ID_ENTIDADE = :ID_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 1"_s,
                                  {{u"ID_ENTIDADE"_s, idEntidade}});
    const bool sim = tem.isNull();
    Habilita(Situacao->Edit, sim);
    Situacao->Edit->SetReadOnly(!sim);
    Situacao->Botao->setEnabled(sim);
    if (auto* l = DadosPessoais->rotulo(u"DBESITUACAO"_s)) l->setEnabled(sim);
    Situacao->Descricao->setEnabled(sim);
}

// The sales region may be changed by an employee whose record allows it, and by anyone while the
// customer is being inserted. The descending order puts a 1 ahead of a 0 if the user name is on
// several employee rows. Besides returning the answer, the method sets the edit and its search
// button accordingly.
bool TF_Entidade2_Cliente::PodeAlterarRegiaoVenda()
{
    const QVariant v = consulta(kTag + u" SELECT ALTERAR_REGIAO_VENDA FROM KORVA_RH.FUNCIONARIO"
                                       " WHERE UPPER(USERNAME) = UPPER(:USUARIO) ORDER BY ALTERAR_REGIAO_VENDA DESC LIMIT 1"_s,
                                {{u"USUARIO"_s, UsuarioBanco()}});
    const bool sim = v.toInt() == 1 || qryCliente.State() == db::DataSetState::Insert;
    RegiaoVenda->Edit->SetReadOnly(!sim);
    Habilita(RegiaoVenda->Edit, sim);
    RegiaoVenda->Botao->setEnabled(sim);
    return sim;
}

// Checks the head office's number for legal entities only; other types and a blank number pass.
// The database function answers 'N' for an invalid number, and any other answer is accepted,
// except that the all-nines number is refused whatever the function says.
bool TF_Entidade2_Cliente::ValidaCNPJMatriz()
{
    const QString matriz = texto(qryCliente, "CGC_MATRIZ");
    if (texto(qryCliente, "TIPO_PESSOA") != u"J"_s || platform::cpfcnpj::SemPontuacao(matriz.toStdString()).empty()) return true;
    const QString r = consulta(u"SELECT /*PRG#4370*/ KORVA_MAT.CNPJ(:CNPJ) FROM DUAL"_s, {{u"CNPJ"_s, matriz}}).toString();
    if (r != u"N"_s && matriz != u"99.999.999/9999-99"_s) return true;
    ui::Dialogs::MessageDlg(u"CNPJ Matriz inválido! "_s, ui::MsgDlgType::Information, ui::mbOK);
    return false;
}

// Called by GravaCliente when the postal code web service is on. Type E passes unchecked. A code
// without digits fails with no message, and the caller then puts the focus on the field; a code
// absent from KORVA_FIN.CEP is reported. The lookup uses the formatted text, so 12345678 is
// searched as 12345-678.
bool TF_Entidade2_Cliente::ValidaCEPCobranca(const QString& cep)
{
    if (texto(qryCliente, "TIPO_PESSOA") == u"E"_s) return true;
    if (SoNumeros(cep).isEmpty()) return false;
    if (!consulta(kTag + u" SELECT CEP FROM KORVA_FIN.CEP WHERE CEP = :CEP"_s, {{u"CEP"_s, CepFormatado(cep)}}).isNull()) return true;
    ui::Dialogs::MessageDlg(u"O CEP %1 não está cadastrado."_s.arg(cep), ui::MsgDlgType::Information, ui::mbOK);
    return false;
}

// The company given may be a branch or a parent, so the parameters are looked up through FILIAL by
// either column. Both switches must be 1 on the same parameter row.
bool TF_Entidade2_Cliente::PossuiContaAnaliticaAutomatica(qint64 empresa)
{
    return !consulta(kTag + u" SELECT 1 FROM KORVA_FIS.PARAMETROS P\n"
                            " WHERE P.CRIAR_CONTA_ANALIT_CLIENTE = 1 AND P.UTILIZA_CONTAS_ANALITICAS = 1\n"
                            "   AND P.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
                            "                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA OR F.CODIGO_EMPRESA = :EMPRESA)"_s,
                     {{u"EMPRESA"_s, empresa}})
                .isNull();
}

void TF_Entidade2_Cliente::P_HorarioRecebimento()
{
    QStringList itens;
    // Closed and opened again so that the list includes hours stored since the last time.
    Q_HorarioRecebimento.Close();
    Q_HorarioRecebimento.Open();
    for (; !Q_HorarioRecebimento.Eof(); Q_HorarioRecebimento.Next()) itens << Campo(Q_HorarioRecebimento, "HORARIO_RECEBIMENTO").AsString();
    // With no hours stored yet, the list gets one blank entry instead of none.
    if (itens.isEmpty()) itens << QString();
    cxDBCB_HorarioRecebimento->SetItems(itens);
}

// ---- Preferências, Suframa, Rede, Bloqueios ---------------------------------------------

void TF_Entidade2_Cliente::criaPreferencias()
{
    auto* v = new QVBoxLayout(tsPreferencias);
    auto* w = new QWidget(tsPreferencias);
    v->addWidget(w);
    // Follows the same naming rule as the personal data fields: FormShow finds cbTelemarketing and
    // cbConsumidorFinal by these names.
    Preferencias = std::make_unique<LinhasCampos>(w, &dsCliente, std::initializer_list<CampoTela>{
        {.rotulo = u"Forma Análise Crédito"_s, .campo = u"FORMA_ANALISE_CREDITO"_s, .tipo = TipoCampo::Codigo,
         .nome = u"DBEditFormaAnaliseCredito"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_ANALISE_CREDITO"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_TIPO_ANALISE_CREDITO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT ID_TIPO_ANALISE_CREDITO \"Código\"       ,DESCRICAO \"Descrição\"   FROM"
                                               " KORVA_FIN.TIPO_ANALISE_CREDITO  ORDER BY ID_TIPO_ANALISE_CREDITO "_s,
                                               1, 1, Operador::Finalizado);
                    },
                    .nomeBotao = u"b_formaAnaliseCredito"_s, .nomeDescricao = u"DBTextFormaAnaliseCredito"_s}},
        {.rotulo = u"Horário Recebimento"_s, .campo = u"HORARIO_RECEBIMENTO"_s, .tipo = TipoCampo::Lista,
         .nome = u"cxDBCB_HorarioRecebimento"_s, .largura = 200},
        // The switches in two columns beside and below the two fields, in their order: one column
        // under another did not leave the inner pages room on a 768-line screen.
        {.rotulo = u"Incluir Taxa Adicional para Vendas Abaixo do Valor Mínimo"_s, .campo = u"INCLUIR_TAXA_ADICIONAL"_s,
         .tipo = TipoCampo::Marca, .nome = u"cbIncluirTaxaAdicional"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Permite Desconto Especial"_s, .campo = u"PERMITIR_DESCONTO_ESPECIAL"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbDescontoEspecial"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Regime RCMS - Decreto 49113"_s, .campo = u"REGIME_RICMS_DECRETO_49113"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbRegimeRicms"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Incluir no Telemarketing"_s, .campo = u"INCLUIR_TELEMARKETING"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbTelemarketing"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Título a receber de exportação"_s, .campo = u"UTILIZA_PARAMETRO_EXPORTACAO"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"DBRadioGroup1"_s, .itens = {u"Usar moeda do parâmetro exportação"_s, u"Gerar na moeda nacional"_s},
         .valores = {u"1"_s, u"0"_s}, .colunas = 2},
        {.rotulo = u"Isentar Controle de PEPS na Expedição"_s, .campo = u"ISENTA_PEPS"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbIsentaPeps"_s, .novaColuna = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Consumidor Final"_s, .campo = u"CONSUMIDOR_FINAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbConsumidorFinal"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Isenção de Substituição Tributária"_s, .campo = u"ISENTO_SUBSTITUICAO_TRIBUTARIA"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbIsentoST"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Exige informações do Pedido de Compra no XML das Notas Fiscais de Venda"_s,
         .campo = u"EXIGE_INF_PEDIDO_COMPRA_XML"_s, .tipo = TipoCampo::Marca, .nome = u"cbExigePedidoXml"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Expedir Produtos vencidos para Pedidos Liberados"_s, .campo = u"PERMITE_EXPEDIR_PROD_VENCIDO"_s,
         .tipo = TipoCampo::Marca, .nome = u"cbExpedirVencidos"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Imprimir Produto de Peso Padrão em Caixa no Danfe"_s, .campo = u"IMPRIMIR_PESO_PADRAO_DANFE"_s,
         .tipo = TipoCampo::Marca, .nome = u"cbPesoPadraoDanfe"_s, .valores = {u"1"_s, u"0"_s}},
    });
    v->addStretch(1);
    FormaAnaliseCredito = Preferencias->codificado(u"DBEditFormaAnaliseCredito"_s);
    cxDBCB_HorarioRecebimento = Preferencias->get<ui::DBComboBox>("cxDBCB_HorarioRecebimento");
    // The user may type an hour that is not in the list, in capitals and up to 50 characters. Once
    // saved, it is offered for other customers too, because the list is built from the values in
    // CLIENTE.
    cxDBCB_HorarioRecebimento->setEditable(true);
    cxDBCB_HorarioRecebimento->lineEdit()->setMaxLength(50);
    Maiusculas(cxDBCB_HorarioRecebimento->lineEdit());
    // Only the text is set here; P_HorarioRecebimento opens the query when the form is shown.
    Q_HorarioRecebimento.SQL().SetText(kTag + u" SELECT DISTINCT HORARIO_RECEBIMENTO FROM KORVA_FIN.CLIENTE"
                                              " WHERE HORARIO_RECEBIMENTO IS NOT NULL ORDER BY HORARIO_RECEBIMENTO"_s);
}

void TF_Entidade2_Cliente::criaSuframa()
{
    auto* v = new QVBoxLayout(tabSuframa);
    auto* w = new QWidget(tabSuframa);
    v->addWidget(w);
    Suframa = std::make_unique<LinhasCampos>(w, &dsCliente, std::initializer_list<CampoTela>{
        {.rotulo = u"Benefício PIS / COFINS "_s, .campo = u"BENEFICIO_PIS_COFINS"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox7"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Exibir observações corpo nota"_s, .campo = u"OBS_PIS_COFINS_BENEFICIO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox8"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"PIS"_s, .campo = u"ALIQUOTA_PIS"_s, .tipo = TipoCampo::Valor, .nome = u"dbeAliquotaPis"_s, .largura = 90,
         .sufixo = u"%"_s},
        {.rotulo = u"COFINS"_s, .campo = u"ALIQUOTA_COFINS"_s, .tipo = TipoCampo::Valor, .nome = u"dbeAliquotaCofins"_s,
         .largura = 90, .mesmaLinha = true, .sufixo = u"%"_s},
    });
    v->addStretch(1);
    // Both boxes share one handler because the rates depend on the two together, not on the one
    // clicked.
    for (const char* n : {"DBCheckBox7", "DBCheckBox8"})
        Suframa->get<ui::DBCheckBox>(n)->OnClick = [this](QObject*) { suframaClick(); };
}

// Unticking both the benefit and the note clears and closes the rates; either opens them.
void TF_Entidade2_Cliente::suframaClick()
{
    // The boxes are read from the screen rather than from the dataset, so the answer reflects the
    // click just made.
    const bool algum = Suframa->get<ui::DBCheckBox>("DBCheckBox7")->isChecked() ||
                       Suframa->get<ui::DBCheckBox>("DBCheckBox8")->isChecked();
    for (const char* n : {"dbeAliquotaPis", "dbeAliquotaCofins"}) {
        auto* e = Suframa->controle(QString::fromLatin1(n));
        // The rates are cleared only while the row is being inserted or edited. When the form
        // merely shows a row, this method changes which controls are enabled and leaves the stored
        // rates alone.
        if (!algum && Editando(qryCliente)) {
            Campo(qryCliente, "ALIQUOTA_PIS").Clear();
            Campo(qryCliente, "ALIQUOTA_COFINS").Clear();
        }
        Habilita(e, algum);
    }
}

void TF_Entidade2_Cliente::criaRede()
{
    // The head office is the customer whose own number equals its CGC_MATRIZ. Branches that name a
    // head office not registered this way find no row here.
    qryMatriz.SQL().SetText(kTag + u" SELECT C.CGC, C.CGC_MATRIZ, E.NOME FROM KORVA_FIN.CLIENTE C\n"
                                   "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                                   " WHERE C.CGC_MATRIZ = :matriz AND C.CGC = C.CGC_MATRIZ"_s);
    // Lists the customers that name this head office, leaving out the head office itself.
    qryFilial.SQL().SetText(kTag + u" SELECT E.CPF_CNPJ, E.NOME, E.FANTASIA FROM KORVA_FIN.CLIENTE C\n"
                                   "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                                   " WHERE C.CGC_MATRIZ = :CGC_MATRIZ AND E.CPF_CNPJ <> C.CGC_MATRIZ\n"
                                   " ORDER BY E.NOME"_s);
    // :CGC_MATRIZ is not bound in code: it comes from the column of the same name in the current
    // row of qryMatriz. That column must therefore stay in the head-office query's select list.
    qryFilial.SetDataSource(&dsMatriz);
    // The head office's and the branches' CNPJs in MASK_CNPJ, however they were stored.
    auto mascara = [this](const char* campo) {
        // Returns an AfterOpen handler, because the display hook has to be attached to the field
        // of the opened query. The captured column name must be a string literal, as it is used
        // long after this function ends. Only the displayed text changes, not the field's value.
        return [this, campo](db::DataSet& q) {
            Campo(q, campo).OnGetText = [this](db::Field& f, QString& texto, bool) { texto = ComMascara(f.AsString(), MASK_CNPJ); };
        };
    };
    qryMatriz.AfterOpen = mascara("CGC");
    qryFilial.AfterOpen = mascara("CPF_CNPJ");
    auto* v = new QVBoxLayout(tsRede);
    auto* g = new QHBoxLayout;
    DBTextNomeMatriz = Liga(new ui::DBText(tsRede), &dsMatriz, "NOME", "DBTextNomeMatriz");
    DBTextCnpjMatriz = Liga(new ui::DBText(tsRede), &dsMatriz, "CGC", "DBTextCnpjMatriz");
    DBTextNomeMatriz->setStyleSheet(u"font-weight: bold"_s);
    g->addWidget(Rotulo(tsRede, u"Matriz"_s));
    g->addWidget(DBTextNomeMatriz, 1);
    g->addWidget(Rotulo(tsRede, u"CNPJ"_s));
    g->addWidget(DBTextCnpjMatriz);
    v->addLayout(g);
    dbgRede = new ui::DBGrid(tsRede);
    dbgRede->setObjectName(u"dbgRede"_s);
    dbgRede->SetDataSource(&dsFilial);
    dbgRede->SetReadOnly(true);
    ui::GridColumn nome{u"NOME"_s, u"Nome"_s, 260};
    nome.Stretch = true;
    // CPF_CNPJ must stay the first column: FormShow changes the title of column 0 to the document
    // name used for the entity.
    dbgRede->SetColumns({{u"CPF_CNPJ"_s, u"CNPJ"_s, 150}, nome, {u"FANTASIA"_s, u"Fantasia"_s, 200}});
    v->addWidget(dbgRede, 1);
}

// Reached from scrolling, from a change of CGC_MATRIZ and from FormShow, so it often runs with
// nothing new to load.
void TF_Entidade2_Cliente::AtualizaRede()
{
    if (!qryCliente.Active()) return;
    const QString matriz = qryCliente.IsEmpty() ? QString() : Campo(qryCliente, "CGC_MATRIZ").AsString();
    // The number last loaded is remembered, and the same number does not query again. At first
    // both are blank, so a customer without a head office causes no query at all.
    if (matriz == redeCarregada_) return;
    redeCarregada_ = matriz;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on leaving the function, including when a query throws; otherwise the
    // wait cursor would stay on for the whole application.
    struct Volta {
        ~Volta() { QApplication::restoreOverrideCursor(); }
    } volta;
    qryMatriz.Close();
    qryMatriz.ParamByName(u"matriz"_s).SetAsString(matriz);
    qryMatriz.Open();
    // Opened once; after that the branches follow qryMatriz through the data source.
    if (!qryFilial.Active()) qryFilial.Open();
}

void TF_Entidade2_Cliente::criaBloqueios()
{
    // Newest block first, with the history number deciding between entries of the same date.
    Q_Bloqueio.SQL().SetText(kTag + u" SELECT DATA, TIPO, MOTIVO, USUARIO FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE"
                                    " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO DESC"_s);
    auto* v = new QVBoxLayout(tsBloqueios);
    GridBloqueio = new ui::DBGrid(tsBloqueios);
    GridBloqueio->setObjectName(u"GridBloqueio"_s);
    GridBloqueio->SetDataSource(&DS_Bloqueio);
    GridBloqueio->SetReadOnly(true);
    ui::GridColumn motivo{u"MOTIVO"_s, u"Motivo"_s, 300};
    motivo.Stretch = true;
    GridBloqueio->SetColumns({{u"DATA"_s, u"Data"_s, 150}, {u"TIPO"_s, u"Tipo"_s, 50}, motivo, {u"USUARIO"_s, u"Usuário"_s, 120}});
    v->addWidget(GridBloqueio, 1);
    // Gives a row only if the user is listed in PERMISSAO_ANALISE_CREDITO for the company.
    // FormShow takes an empty result as "no credit control" and hides the limit panel.
    Q_ValidaPanel.SQL().SetText(kTag + u" SELECT P.ATIVAR_CONTROLE_ANALI_CREDITO, PA.SOLICITAR_CREDITO FROM KORVA_VEN.PARAMETROS P\n"
                                       "  JOIN KORVA_VEN.PERMISSAO_ANALISE_CREDITO PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                                       " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PA.USUARIO = :USUARIO"_s);
    // FormShow binds the company and opens this query; antesDeGravar reads its switches on saving.
    Q_ParametrosVenda.SQL().SetText(kTag + u" SELECT * FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s);
}

// ---- the row -------------------------------------------------------------------------

void TF_Entidade2_Cliente::novaLinha()
{
    // Fills a new customer from the entity shown on the hub form. The same contact data goes into
    // the customer's own address and into the collection address, so the user need only edit the
    // latter where it differs.
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    auto& q = qryCliente;
    // Every value is assigned through the field's SetValue, so a null variant sets the field to
    // null as well.
    auto poe = [&q](const char* c, const QVariant& v) { Campo(q, c).SetValue(v); };
    TF_Entidade2_Detalhe& hub = Hub();
    poe("ID_ENTIDADE", e.ID);
    poe("TIPO_PESSOA", e.TipoPessoa);
    poe("FONE", e.Fone);
    poe("INSCRICAO_ESTADUAL", e.IE);
    poe("NOME_FANTAZIA", e.Fantasia);
    poe("RAZAO_SOCIAL", e.Nome);
    poe("ENDERECO", e.Endereco);
    poe("NUMERO", e.Numero);
    // An empty QTime makes the time midnight, so the registration date carries no hour.
    poe("DATA_CADASTRO", QDateTime(QDate::currentDate(), QTime()));
    poe("CEP_COBRANCA", e.CEP);
    poe("ENDERECO_COBRANCA", e.Endereco);
    poe("NUMERO_COBRANCA", e.Numero);
    poe("BAIRRO_COBRANCA", e.Bairro);
    poe("CIDADE_COBRANCA", e.Cidade);
    // The city's state goes with it: a collection city without UF is no address.
    poe("UF_COBRANCA", e.UF);
    poe("CAIXA_POSTAL_COBRANCA", e.CaixaPostal);
    poe("FONE_COBRANCA", e.Fone);
    poe("FAX_COBRANCA", e.FAX);
    poe("E_MAIL_COBRANCA", e.EMail);
    poe("CNPJ_COBRANCA", e.CGC);
    // The payment kind, like the exchange type below, has a database rule against being left
    // undefined (see MensagensRestricao), so a new row starts with both filled.
    poe("ESPECIE_PAGAMENTO", u"CO"_s);
    poe("CGC", e.CGC);
    poe("CEP", e.CEP);
    poe("BAIRRO", e.Bairro);
    poe("CIDADE", e.Cidade);
    poe("UF", e.UF);
    poe("FAX", e.FAX);
    poe("E_MAIL", e.EMail);
    poe("CAIXA_POSTAL", e.CaixaPostal);
    // The contact is read from the hub's query directly, not from the entity structure used for
    // the other values.
    poe("CONTATO", Campo(hub.qryEntidade, "CONTATO").Value());
    // These flags start at 0 rather than null, so the checks that compare them with 1 and the
    // boxes showing them have a definite value.
    for (const char* c : {"ORGAO_PUBLICO", "QUEBRA_NOTA_LINHA", "INCLUIR_TAXA_ADICIONAL", "PERMITIR_DESCONTO_ESPECIAL",
                          "REGIME_RICMS_DECRETO_49113", "INCLUIR_TELEMARKETING", "BENEFICIO_PIS_COFINS",
                          "OBS_PIS_COFINS_BENEFICIO", "ISENTA_PEPS", "CONSUMIDOR_FINAL", "ISENTO_SUBSTITUICAO_TRIBUTARIA",
                          "EXPORTAR_MODULO_PDV", "BANDEJADO", "EXIGE_INF_PEDIDO_COMPRA_XML", "PERMITE_EXPEDIR_PROD_VENCIDO",
                          "COBRAR_FRETE_VENDA", "CALCULA_ICMSST_ANTECIPADO", "MOTIVO_ICMSST_ANTECIPADO",
                          "LIMINAR_EXCLUIR_ICMS_BASE_PIS", "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL", "UTILIZA_DIAS_FIXOS_VENCIMENTO",
                          "IMPRIMIR_PESO_PADRAO_DANFE"})
        poe(c, 0);
    // These four start at 1 instead: automatic blocking is on for a new customer, and the others
    // take the value 1 as their starting option.
    for (const char* c : {"BLOQUEIO_AUTOMATICO", "UTILIZA_PARAMETRO_EXPORTACAO", "STATUS_COMPRA", "FORMA_ANALISE_CREDITO"}) poe(c, 1);
    poe("TIPO_TROCA", u"CH"_s);
    // "C" is the origin that OrigemPropria accepts; with another value FormShow would treat the
    // row as read-only.
    poe("ORIGEM", u"C"_s);
    // 08:00 of the zero date, as the purchase hours are kept.
    const QDateTime oito(QDate(1899, 12, 30), QTime(8, 0));
    for (const char* c : {"COMPRA_SEG_HORARIO", "COMPRA_TER_HORARIO", "COMPRA_QUA_HORARIO", "COMPRA_QUI_HORARIO",
                          "COMPRA_SEX_HORARIO", "COMPRA_SAB_HORARIO"})
        poe(c, oito);
    // The invoice is split by number of items only under METODO_C. The same setting makes
    // antesDeGravar require a sales region.
    poe("QUEBRA_NOTA_ITENS", ParametroSistema(u"CALCULO_FATURAMENTO"_s).toString() == u"METODO_C"_s ? 1 : 0);
    // A daily interest rate already present is kept. Otherwise the current company's rate is used,
    // or null if the company has no finance parameters.
    if (vazioOuZero(Valor(q, "PERCENTUAL_MORA_DIARIA")))
        poe("PERCENTUAL_MORA_DIARIA", consulta(kTag + u" SELECT PERCENTUAL_MORA_DIARIA FROM KORVA_FIN.PARAMETROS"
                                                      " WHERE CODIGO_EMPRESA = :EMPRESA"_s,
                                               {{u"EMPRESA"_s, EmpresaAtual()}}));
}

void TF_Entidade2_Cliente::antesDeGravar()
{
    // Runs before each post of the customer row. The steps are ordered: a refusal throws, so later
    // steps neither check nor change anything, and changes made by earlier ones stay in the row on
    // the screen. Several steps turn the code the user sees into the key CLIENTE stores, and must
    // run even if no message can result from them.
    auto& q = qryCliente;
    auto* pc = PageControl1;
    using T = ui::MsgDlgType;
    // 1
    if (ParametroSistema(u"CALCULO_FATURAMENTO"_s).toString() == u"METODO_C"_s && vazioOuZero(RegiaoVenda->Edit->text()))
        recusa(pc, RegiaoVenda->Edit, u"É necessário incluir a região de venda"_s, T::Warning);
    // 2
    if (!vazioOuZero(Valor(q, "CODIGO_TIPO_CLIENTE"))) {
        // The screen holds the type's code, while the table stores its sequence number. The key is
        // replaced only when the code is found.
        const QVariant s = RetornaCampo(u"KORVA_FIN.TIPO_CLIENTE"_s, u"SEQUENCIAL_TIPO_CLIENTE"_s, u"CODIGO_TIPO_CLIENTE"_s, {},
                                        Valor(q, "CODIGO_TIPO_CLIENTE"));
        if (!Vazio(s)) Campo(q, "SEQUENCIAL_TIPO_CLIENTE").SetValue(s);
    }
    // 3
    const int total = Campo(q, "TOTAL_ITENS_QUEBRA").AsInteger();
    // With a maximum of 20, a total of 25 is set back to 0 and the save refused, so the next
    // attempt starts from 0. Without a configured maximum any total is accepted.
    if (Campo(q, "QUEBRA_NOTA_ITENS").AsInteger() == 1) {
        const QVariant maximo = ParametroSistema(u"TOTAL_ITENS_NOTA"_s);
        if (!Vazio(maximo) && total > maximo.toInt()) {
            Campo(q, "TOTAL_ITENS_QUEBRA").SetAsInteger(0);
            recusa(pc, nullptr, u"O total de itens para quebra da Nota Fiscal não pode ultrapassar "_s + maximo.toString() + u"!"_s,
                   T::Warning);
        }
    } else if (total > 0) {
        // A total without item splitting has no use, so it is zeroed silently and the save goes
        // on.
        Campo(q, "TOTAL_ITENS_QUEBRA").SetAsInteger(0);
    }
    // 4, 5
    if (Campo(q, "CODIGO_SITUACAO").IsNull())
        recusa(pc, Situacao->Edit, u"Atenção! Informe o campo Situação na aba Dados Pessoais."_s, T::Error);
    // The situation's key is what the fin0010_0051 rule of the database wants filled, which is why
    // the visible code is required just before this.
    Campo(q, "SEQUENCIAL_SITUACAO_CLIENTE").SetValue(RetornaCampo(u"KORVA_FIN.SITUACAO_CLIENTE"_s,
                                                                  u"SEQUENCIAL_SITUACAO_CLIENTE"_s, u"CODIGO_SITUACAO"_s, {},
                                                                  Valor(q, "CODIGO_SITUACAO")));
    // 6: one city key, the city's id.
    auto cidade = [](const QString& cep) {
        // Finds the city through the postal code. The comparison is on the exact text, so a code
        // must be in the form the CEP table keeps.
        const QVariant v = consulta(kTag + u" SELECT C.ID_CIDADE FROM KORVA_FIN.CEP CEP"
                                           " JOIN KORVA_FIN.CIDADE C ON CEP.CODIGO_CIDADE = C.ID_CIDADE WHERE CEP.CEP = :CEP"_s,
                                    {{u"CEP"_s, cep}});
        // An unknown postal code gives city 0, not null.
        return v.isNull() ? QVariant(0) : v;
    };
    if (texto(q, "CEP_COBRANCA") != CepFormatado(texto(q, "CEP_COBRANCA")))
        Campo(q, "CEP_COBRANCA").SetAsString(CepFormatado(texto(q, "CEP_COBRANCA")));
    // The collection code has just been brought to its standard form and can be found; the
    // customer's own code is looked up as it came from the entity.
    Campo(q, "CODIGO_CIDADE").SetValue(cidade(texto(q, "CEP")));
    Campo(q, "CODIGO_CIDADE_COBRANCA").SetValue(cidade(texto(q, "CEP_COBRANCA")));
    // 7
    const QString tipo = TipoCadastro->Edit->text().trimmed();
    // The text in the edit decides, not the field, so emptying the edit removes the stored type.
    if (tipo.isEmpty()) {
        Campo(q, "ID_TIPO_CADASTRO").Clear();
    } else {
        const QVariant id = RetornaCampo(u"KORVA_FIN.TIPO_CADASTRO"_s, u"ID_TIPO_CADASTRO"_s, u"Codigo"_s, {}, tipo);
        if (Vazio(id)) recusa(pc, TipoCadastro->Edit, u"Tipo Cadastro não encontrado!"_s, T::Custom);
        // The user's right is checked only when the type really changes. The null test is needed
        // as well, because a row without a type has no number to compare with.
        if (id.toLongLong() != Campo(q, "ID_TIPO_CADASTRO").AsInteger() || Campo(q, "ID_TIPO_CADASTRO").IsNull()) {
            const QVariant pode = consulta(kTag + u" SELECT 1 FROM korva_fin.tipo_cadastro_usuario"
                                                  " WHERE ID_TIPO_CADASTRO = :ID AND USUARIO = :USUARIO"_s,
                                           {{u"ID"_s, id}, {u"USUARIO"_s, UsuarioBanco()}});
            // Unlike the refusals, a missing right does not stop the save: the user is warned, the
            // previous type stays and the remaining steps run.
            if (!pode.isNull()) Campo(q, "ID_TIPO_CADASTRO").SetValue(id);
            else ui::Dialogs::MessageDlg(u"Você não possui Permissão para Alterar o Tipo Cadastro!"_s, T::Warning, ui::mbOK);
        }
    }
    // 8
    if (ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toInt() == 1 && Campo(q, "ID_TIPO_CADASTRO").IsNull())
        recusa(pc, TipoCadastro->Edit, u"Preencher o campo Tipo Cadastro !"_s, T::Warning);
    // 9
    if (!vazioOuZero(Valor(q, "CODIGO_SETOR_ENTREGA"))) {
        const QVariant s = RetornaCampo(u"KORVA_VEN.SETOR_ENTREGA"_s, u"ID_SETOR_ENTREGA"_s, u"CODIGO_SETOR_ENTREGA"_s, {},
                                        Valor(q, "CODIGO_SETOR_ENTREGA"));
        if (!Vazio(s)) Campo(q, "ID_SETOR_ENTREGA").SetValue(s);
    }
    // 10
    if (Campo(q, "CONTA").IsNull()) {
        // The visible account number rules: when it is blank, the stored key is cleared with it.
        Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
    } else {
        // The account must exist, be active and have no accounts below it, tested in that order so
        // the message names the first obstacle. If several accounts share the number, the one with
        // the lowest key is taken.
        db::Query c;
        c.SQL().SetText(kTag + u" SELECT CODIGO_CONTA_CONTABIL, ATIVA,"
                               " PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) FILHOS\n"
                               "  FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA ORDER BY CODIGO_CONTA_CONTABIL LIMIT 1"_s);
        c.ParamByName(u"CONTA"_s).SetValue(Valor(q, "CONTA"));
        c.Open();
        // The account edit of "Contabilidade", in front and focused.
        QWidget* conta = Contabilidade ? Contabilidade->ContaUnica->Edit : nullptr;
        if (c.IsEmpty()) recusa(pc, conta, u"Conta Contábil não cadastrada!"_s, T::Error);
        if (Campo(c, "ATIVA").AsInteger() == 0) recusa(pc, conta, u"Conta Contábil informada está desativada!"_s, T::Error);
        if (Campo(c, "FILHOS").AsInteger() != 0) recusa(pc, nullptr, u"A conta contábil não é do último nível !"_s, T::Error);
        Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
    }
    // 11
    Campo(q, "SEQUENCIAL_TABELA_PRECO").SetValue(
        Vazio(Valor(q, "NUMERO_TABELA"))
            ? QVariant()
            : consulta(kTag + u" SELECT SEQUENCIAL_TABELA_PRECO FROM KORVA_VEN.TABELA_PRECO"
                              " WHERE NUMERO_TABELA = :NUMERO AND CODIGO_EMPRESA = :EMPRESA"_s,
                       {{u"NUMERO"_s, texto(q, "NUMERO_TABELA")}, {u"EMPRESA"_s, EmpresaAtual()}}));
    // 12: the point-of-sale export switched off; the pending exports go when the row is stored.
    cancelaExportacoesPdv_ = false;
    // Acts only on the change from 1 to 0 of an existing customer. The cancellation itself waits
    // in the flag until GravaDadosCliente has stored the row, so a save refused by a later step
    // cancels no exports.
    if (q.State() == db::DataSetState::Edit && Campo(q, "EXPORTAR_MODULO_PDV").OldValue().toInt() == 1 &&
        Campo(q, "EXPORTAR_MODULO_PDV").AsInteger() == 0) {
        // The user has already been told why, so this aborts without another message.
        if (!permiteDesabilitarECF()) throw platform::Abort();
        cancelaExportacoesPdv_ = true;
    }
    // 13
    if (Q_ParametrosVenda.Active() && !Q_ParametrosVenda.IsEmpty() &&
        Campo(Q_ParametrosVenda, "OBRIG_INF_ADIC_PRE_CADASTRO").AsInteger() == 1) {
        // The keys are bound as numbers, and the stored side turns null into 0 with NVL, so an
        // attendance item without a size, staff or level entry matches a customer with 0 there.
        auto n = [&q](const char* c) { return QVariant(double(Campo(q, c).AsFloat())); };
        const QVariant item = consulta(
            kTag + u" SELECT 1 FROM KORVA_VEN.TIPO_ATENDIMENTO_ITEM I\n"
                   " WHERE I.ID_TIPO_ATENDIMENTO = :TIPO AND I.BANDEJADO = :BANDEJADO\n"
                   "   AND NVL(I.ID_CLIENTE_METRAGEM, 0) = :METRAGEM AND NVL(I.ID_CLIENTE_FUNCIONARIOS, 0) = :FUNCIONARIOS\n"
                   "   AND NVL(I.ID_CLIENTE_NIVEIS, 0) = :NIVEIS"_s,
            {{u"TIPO"_s, n("ID_TIPO_ATENDIMENTO")}, {u"BANDEJADO"_s, n("BANDEJADO")}, {u"METRAGEM"_s, n("ID_CLIENTE_METRAGEM")},
             {u"FUNCIONARIOS"_s, n("ID_CLIENTE_FUNCIONARIOS")}, {u"NIVEIS"_s, n("ID_CLIENTE_NIVEIS")}});
        // The combination of attendance type, tray flag, floor size, staff and levels must exist
        // as one item of the attendance type; single values that are each valid do not pass if no
        // item joins them.
        if (item.isNull())
            recusa(pc, nullptr, u"Dados da Aba \"Informações Comerciais\" não Conferem!\nVerifique o Cadastro de Tipo de Atendimento."_s,
                   T::Warning);
        if (Campo(q, "ID_CANAL_VENDAS").AsInteger() == 0)
            recusa(pc, nullptr,
                   u"Canal de Vendas não localizado para o Tipo de Cliente e Tipo de Atendimento, Verifique o Cadastro Tipo Cliente!"_s,
                   T::Warning);
    }
    // 14
    if (Campo(q, "COBRAR_FRETE_VENDA").AsInteger() == 1) {
        // Freight may be charged with modes 0 and 3 alone. The separate null test keeps a mode
        // left blank from passing as mode 0.
        const int m = Campo(q, "CODIGO_MODALIDADE_FRETE").AsInteger();
        if (Campo(q, "CODIGO_MODALIDADE_FRETE").IsNull() || (m != 0 && m != 3))
            recusa(pc, nullptr, u"Atenção! Só é permitido cobrar frete para as modalidades 0 e 3."_s, T::Warning);
    }
    // 15
    if (Q_ParametrosVenda.Active() && !Q_ParametrosVenda.IsEmpty() &&
        Campo(Q_ParametrosVenda, "OBRIGA_INF_HORARIO_RECEBIMENTO").AsInteger() == 1 && texto(q, "HORARIO_RECEBIMENTO").isEmpty())
        recusa(pc, cxDBCB_HorarioRecebimento, u"Atenção! Informe o campo Horário Recebimento na aba Preferências."_s, T::Error);
    // 16
    if (Campo(q, "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL").AsInteger() == 1 && vazioOuZero(Valor(q, "ID_LAYOUT_ARQUIVO_EXP_REC")))
        recusa(pc, nullptr,
               u"Quando marcar o campo \"Enviar Arquivo da Expedição por e-mail no Faturamento\" é necessário informar o Layout!"
               " Por favor, verifique os campos na aba Preferências!"_s,
               T::Information);
    // 17
    if (Campo(q, "UTILIZA_DIAS_FIXOS_VENCIMENTO").AsInteger() != 1) {
        // Without fixed due days the three settings are meaningless and are cleared. Because of
        // the return, a rule added after this block would run only for customers with fixed days,
        // so new checks belong above it.
        for (const char* c : {"DIAS_VENCIMENTO_PERMITIDOS", "TIPO_DIAS_PERMITIDOS", "DIAS_SEMANA_PERMITIDOS"}) Campo(q, c).Clear();
        return;
    }
    // "M" means days of the month; any other value, blank included, is handled as days of the
    // week. The list of the mode in use must be filled, and the other list is cleared so that the
    // two are not stored together.
    if (texto(q, "TIPO_DIAS_PERMITIDOS") == u"M"_s) {
        if (texto(q, "DIAS_VENCIMENTO_PERMITIDOS").isEmpty())
            recusa(pc, nullptr, u"É Necessário informar os dias de vencimento!"_s, T::Information);
        Campo(q, "DIAS_SEMANA_PERMITIDOS").Clear();
    } else {
        if (texto(q, "DIAS_SEMANA_PERMITIDOS").isEmpty())
            recusa(pc, nullptr, u"É Necessário informar os dias da semana para o vencimento!"_s, T::Information);
        Campo(q, "DIAS_VENCIMENTO_PERMITIDOS").Clear();
    }
}

bool TF_Entidade2_Cliente::GravaDadosCliente()
{
    TF_Entidade2_Detalhe& hub = Hub();
    // Must be read before the row is stored, because afterwards the query is no longer in insert
    // state and the new customer could not be told from an old one.
    inserindoNovo = qryCliente.State() == db::DataSetState::Insert;
    Abas->AntesDeGravar();
    TEntidade e;
    hub.PegaDadosEntidade(e);
    try {
        // The base class stores the row and its link to the entity, and posting runs
        // antesDeGravar.
        VinculaPapelEntidade();
    } catch (const platform::Abort&) {
        // A refusal has already been shown, so it passes on without the database error handling
        // below.
        throw;
    } catch (const platform::Error& erro) {
        // The database's refusals are told in the screen's words, on the page of their field.
        const QString nome = db::ConstraintName(erro).toLower();
        const QString m = db::ConstraintMessage(erro, MensagensRestricao);
        if (m.isEmpty()) {
            // A refusal without an entry in the list is shown with the database's own text.
            ui::Dialogs::MessageDlg(u"Erro durante a gravação dos dados.\n"_s + erro.message(), ui::MsgDlgType::Error, ui::mbOK);
        } else {
            ui::Dialogs::MessageBox(m, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
            if (nome == u"fin0010_0051"_s) mostra(PageControl1, tsDadosPessoais, Situacao->Edit);
            else if (nome.startsWith(u"fin0010"_s)) mostra(PageControl1, tsPreferencias, nullptr);
        }
        // The error is now told, so the callers get the quiet form of it and show nothing more.
        throw platform::Abort();
    }
    if (cancelaExportacoesPdv_) {
        // Reset before the update, so another save of the same form does not repeat it.
        cancelaExportacoesPdv_ = false;
        db::Query c;
        // Cancels the customer's exports that are still open; entries already cancelled keep their
        // first date and user.
        c.SQL().SetText(kTag + u" UPDATE KORVA_PDV.TABELA_EXPORTAR_PONTO_VENDA SET DATA_CANCELAMENTO = SYSDATE(),"
                               " USUARIO_CANCELAMENTO = SESSION_USER\n"
                               " WHERE DATA_CANCELAMENTO IS NULL AND USUARIO_CANCELAMENTO IS NULL\n"
                               "   AND ID_TABELA_EXPORTAR IN ("_s + sqlExportacoesCliente() + u")"_s);
        c.ParamByName(u"CHAVE"_s).SetAsString(QString::number(CodigoCliente()));
        c.ExecSQL();
    }
    // A newly created legal entity is also looked up at Sefaz, the state tax office, with the
    // number and state read from the entity before the save. Existing customers and other types
    // skip this.
    if (inserindoNovo && e.TipoPessoa == u"J"_s) {
        const double codigo = double(CodigoCliente());
        hub.ConsultarDadosSefaz(e.CGC, e.UF, codigo, codigo, TTipoConsulta::Consulta);
    }
    // The collection postal code.
    const QString cep = texto(qryCliente, "CEP_COBRANCA");
    if (hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() == 1) {
        // 0 means found. With no postal code form on the hub the result is set to 9, which counts
        // as not found.
        const int r = hub.F_CEP ? hub.F_CEP->Consulta(cep) : 9;
        if (r != 0 && texto(qryCliente, "TIPO_PESSOA") != u"E"_s) {
            ui::Dialogs::MessageDlg(u"CEP não encontrado!"_s, ui::MsgDlgType::Error, ui::mbOK);
            // By now the row has been through the save. Returning false makes GravaCliente leave
            // out the credit request and keeps the form open for the code to be corrected.
            return false;
        }
        return true;
    }
    // Type E has no Brazilian postal code to find, so the local table is not consulted.
    if (Campo(hub.qryEntidade, "TIPO_ENTIDADE").AsString() == u"E"_s) return true;
    // Without the web service the code must be in the local table and belong to a registered city;
    // a code whose city is missing gives no row either.
    if (consulta(kTag + u" SELECT C.ID_CIDADE FROM KORVA_FIN.CEP CEP"
                        " JOIN KORVA_FIN.CIDADE C ON CEP.CODIGO_CIDADE = C.ID_CIDADE WHERE CEP.CEP = :CEP"_s,
                 {{u"CEP"_s, cep}})
            .isNull()) {
        ui::Dialogs::MessageDlg(u"CEP não encontrado!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        return false;
    }
    return true;
}

// The export may be switched off as long as no point of sale has integrated the customer: a single
// entry in state 'I' that is not cancelled is enough to refuse. Entries merely waiting do not
// count, and GravaDadosCliente cancels them after the save.
bool TF_Entidade2_Cliente::permiteDesabilitarECF()
{
    const QVariant integrado = consulta(kTag + u" SELECT 1 FROM KORVA_PDV.TABELA_EXPORTAR_PONTO_VENDA P\n"
                                               " WHERE P.SITUACAO_INTEGRACAO = 'I' AND P.DATA_CANCELAMENTO IS NULL\n"
                                               "   AND P.ID_TABELA_EXPORTAR IN ("_s + sqlExportacoesCliente() + u") LIMIT 1"_s,
                                        {{u"CHAVE"_s, QString::number(CodigoCliente())}});
    if (integrado.isNull()) return true;
    ui::Dialogs::MessageDlg(u"Este cliente já foi integrado no módulo PDV e esta opção não poderá ser alterada!"_s,
                            ui::MsgDlgType::Warning, ui::mbOK);
    return false;
}

// A blank origin counts as the form's own, like "C". For any other value FormShow closes the
// controls and the save button.
bool TF_Entidade2_Cliente::OrigemPropria() const
{
    const QString origem = texto(qryCliente, "ORIGEM");
    return origem.isEmpty() || origem == u"C"_s;
}

bool TF_Entidade2_Cliente::PodeSolicitarCredito()
{
    // The database function returns a boolean, and the CASE turns it into a number that can be
    // compared here.
    return consulta(kTag + u" SELECT CASE WHEN KORVA_FIN.PODE_SOLICITAR_CREDITO() THEN 1 ELSE 0 END"_s, {}).toInt() == 1;
}

void TF_Entidade2_Cliente::InsereLimiteCredito(db::DataSet& q)
{
    // Files the limit shown on the form as a pending request ('P') of the current database user.
    // The granted limit is not touched, so sqlCliente goes on showing the requested value only
    // while no limit above 0 is granted.
    db::Query i;
    i.SQL().SetText(kTag + u" INSERT INTO KORVA_FIN.LIMITE_SOLICITACAO (ID_LIMITE_SOLICITACAO, CODIGO_CLIENTE, VALOR_SOLICITADO,"
                           " DATA, USUARIO, SITUACAO, MOTIVO, ORIGEM)\n"
                           "VALUES (nextval('korva_fin.sq_limite_solicitacao'), :CODIGO_CLIENTE, :VALOR_SOLICITADO, SYSDATE(),"
                           " SESSION_USER, 'P', 'LIMITE DE CRÉDITO INICIAL', 'EN')"_s);
    i.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(Valor(q, "CODIGO_CLIENTE"));
    i.ParamByName(u"VALOR_SOLICITADO"_s).SetAsFloat(Campo(q, "LIMITE_CREDITO_AJUSTADO").AsFloat());
    i.ExecSQL();
}

bool TF_Entidade2_Cliente::GravaCliente()
{
    // Compares the displayed texts, so it notices whatever the user typed since FormShow or since
    // the last successful save. It is worked out before the save, while the edit still shows what
    // was typed.
    SolicitouAlteracaoCredito = DBE_LimiteCliente->text() != GuardaValorCredito;
    // Both this check and the next come before anything is stored, and each puts the focus on its
    // field.
    if (Hub().Config("UTILIZA_WEBSERVICE_CEP").toInt() == 1 && !ValidaCEPCobranca(texto(qryCliente, "CEP_COBRANCA"))) {
        PageControl1->FocusControl(dbeCEP);
        return false;
    }
    if (!ValidaCNPJMatriz()) {
        PageControl1->FocusControl(dbeCgcMatriz);
        return false;
    }
    if (!GravaDadosCliente()) return false;
    if (SolicitouAlteracaoCredito) {
        // The request comes after the customer is stored, because it refers to the customer's
        // code.
        InsereLimiteCredito(qryCliente);
        // Asked once: a later save of the same form asks again only for another value.
        GuardaValorCredito = DBE_LimiteCliente->text();
        SolicitouAlteracaoCredito = false;
    }
    return true;
}

void TF_Entidade2_Cliente::B_GravaClick(QObject*)
{
    // Taking the focus away from the active control lets an edit still being typed in reach its
    // field before the rows are posted.
    SetActiveControl(nullptr);
    try {
        // Rows typed into the lists (a contact) are saved with the customer.
        framework::PostaLinhasPendentes(*this, &qryCliente);
        // Both a false result and an abort leave the form open with the user's data; the form
        // closes with mrOk only after a complete save.
        if (!GravaCliente()) return;
    } catch (const platform::Abort&) {
        return;
    }
    SetModalResult(ui::mrOk);
}

// ---- show and close ----------------------------------------------------------------------

void TF_Entidade2_Cliente::FormCreate()
{
    // The base goes first, since the customer code read below comes from the customer query.
    TF_Entidade2_Papel::FormCreate();
    qryLocalEntrega.Close();
    // Without a customer the parameter is null, so the query opens with no delivery places instead
    // of searching for code 0.
    qryLocalEntrega.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(CodigoCliente() ? QVariant(CodigoCliente()) : QVariant());
    qryLocalEntrega.Open();
    SolicitouAlteracaoCredito = false;
}

void TF_Entidade2_Cliente::FormShow()
{
    // The base does the general enabling of controls. What follows narrows or reopens single
    // controls, so a rule placed before this call could be undone by it.
    TF_Entidade2_Papel::FormShow();
    TF_Entidade2_Detalhe& hub = Hub();
    auto& q = qryCliente;
    const QVariant empresa = EmpresaAtual();
    // 1
    Q_ValidaPanel.Close();
    // Opened early and read near the end of this method, where it decides on the limit panel and
    // the request button.
    Q_ValidaPanel.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(empresa);
    Q_ValidaPanel.ParamByName(u"USUARIO"_s).SetAsString(UsuarioBanco());
    Q_ValidaPanel.Open();
    // 2: the document's caption by the legal form.
    const QString forma = Campo(hub.qryEntidade, "TIPO_ENTIDADE").AsString();
    // Chooses the caption for the tax number. In Brazil it is CPF for type F and CNPJ for type J.
    // Abroad, a configured name such as "Tax ID" replaces either one, and CPF or CNPJ remains when
    // nothing is configured. Type E shows "NºDocumento" whatever the configuration says.
    const QVariant nomenclatura = hub.Config(forma == u"F"_s ? "EXTERIOR_NOMENCLATURA_FISICA" : "NOMENCLATURA_REGISTRO_EXTERIOR");
    QString titulo = forma == u"F"_s ? u"CPF"_s : u"CNPJ"_s;
    if (forma == u"E"_s) titulo = u"NºDocumento"_s;
    else if (!hub.NoBrasil() && !Vazio(nomenclatura)) titulo = nomenclatura.toString();
    Label5->SetCaption(titulo);
    QList<ui::GridColumn> colunas = dbgRede->Columns();
    // The list of branches uses the same caption; column 0 is the tax number, as criaRede arranged
    // it.
    colunas[0].Title = titulo;
    dbgRede->SetColumns(colunas);
    // 4
    const QVariant codigo = CodigoCliente() ? QVariant(CodigoCliente()) : QVariant();
    Q_Bloqueio.Close();
    Q_Bloqueio.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo);
    Q_Bloqueio.Open();
    Q_Entidade2_Proprietario.Close();
    Q_Entidade2_Proprietario.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo);
    Q_Entidade2_Proprietario.Open();
    // The limit approval setting governs the whole credit page: its data is loaded, its tab shown
    // and its buttons set only when it is 1.
    const bool credito = ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toInt() == 1;
    if (credito) AbreCredito();
    Abas->Abre();
    Contabilidade->Abre();
    Registros->Abre();
    Contatos->Abre();
    Propriedades->Abre();
    // 6
    if (!vazioOuZero(Valor(q, "CODIGO_SITUACAO"))) Situacao->Atualiza();
    RegiaoVenda->Atualiza();
    SetorEntrega->Atualiza();
    TipoCadastro->Atualiza();
    FormaAnaliseCredito->Atualiza();
    // 8
    PageControl1->SetActivePage(tsDadosPessoais);
    const bool ativa = hub.Ativa();
    // 10, 11, 14: rights and the row's own rules, after the general enabling (rights prevail).
    const bool proprio = OrigemPropria();
    if (!proprio) {
        // A customer that came from another origin is shown but not edited. Closing the whole
        // client area also reaches the exit button, so that one is opened again afterwards.
        HabilitaControles(Client(), false);
        B_Grava->setEnabled(false);
        // Registers the save button as one to be kept disabled, on top of disabling it now.
        MantemDesabilitado(B_Grava);
        B_Sair->setEnabled(true);
    }
    // 12: after the general enabling, so the buttons keep the current request's and document's rule.
    PageControl1->SetTabVisible(TbSCredito, credito);
    if (credito) HabilitaBotoesCredito();
    // 15
    const bool juridica = forma == u"J"_s;
    // The municipal registration concerns legal entities, so edit and label are hidden for the
    // other types.
    dbeInscricaoMunicipal->setVisible(juridica);
    lblInscricaoMunicipal->setVisible(juridica);
    // The steps in this block open controls again, so they must not run for an inactive entity or
    // a row of another origin.
    if (ativa && proprio) {
        PodeAlterarRegiaoVenda();
        if (q.State() == db::DataSetState::Insert) {
            // A new customer has no stored row to ask about, so the situation is opened directly;
            // antesDeGravar will insist on it.
            Habilita(Situacao->Edit, true);
            Situacao->Edit->SetReadOnly(false);
            Situacao->Botao->setEnabled(true);
        } else {
            HabilitaSituacaoCliente(Campo(hub.qryEntidade, "ID_ENTIDADE").AsInteger());
        }
        // A customer already included in telemarketing cannot be taken out on this form; the box
        // is open only while the stored value is not 1.
        Preferencias->controle(u"cbTelemarketing"_s)->setEnabled(Campo(q, "INCLUIR_TELEMARKETING").AsInteger() != 1);
        // 16
        HabilitaEnderecoCobranca(texto(q, "TIPO_PESSOA") == u"E"_s || hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() == 0);
        // 17
        const bool matriz = !consulta(kTag + u" SELECT 1 FROM KORVA_VEN.SETUP_ENTIDADE S\n"
                                             "  JOIN KORVA_VEN.ITEM_SETUP_ENTIDADE I ON I.ID_SETUP_ENTIDADE = S.ID_SETUP_ENTIDADE\n"
                                             "  JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = I.ID_TIPO_ENTIDADE\n"
                                             " WHERE UPPER(S.USERNAME) = UPPER(:USUARIO) AND T.CODIGO_TIPO_ENTIDADE = 1"
                                             " AND I.ALTERA_CNPJ_MATRIZ = 1"_s,
                                      {{u"USUARIO"_s, UsuarioBanco()}})
                                 .isNull();
        // The head office's number is open only to users whose setup grants it for entity type 1.
        // The grey background marks it as closed, since a read-only edit otherwise looks like an
        // open one.
        dbeCgcMatriz->SetReadOnly(!matriz);
        ui::SetColor(dbeCgcMatriz, matriz ? ui::clWindow() : ui::clMenu());
        // 24, 25
        const bool analise = hub.Config("ANALISE_CREDITO_TERCEIROS").toInt() != 0;
        // The form of credit analysis can be chosen only where analysis by third parties is
        // configured.
        FormaAnaliseCredito->Edit->SetReadOnly(!analise);
        Habilita(FormaAnaliseCredito->Edit, analise);
        FormaAnaliseCredito->Botao->setEnabled(analise);
        // With the setting other than 0 the final consumer flag is not for the user to change
        // here.
        Preferencias->controle(u"cbConsumidorFinal"_s)->setEnabled(ParametroSistema(u"ATUALIZA_CONSUMIDOR_FINAL"_s).toInt() == 0);
        // Sets the rates' state from the stored ticks, as if a box had been clicked.
        suframaClick();
    }
    // 20
    Q_ParametrosVenda.Close();
    // Has to be open before the user saves: antesDeGravar skips the checks of the commercial data
    // and of the receiving hour when this query is closed or empty.
    Q_ParametrosVenda.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(empresa);
    Q_ParametrosVenda.Open();
    // 23: the credit-limit panel; a read-only form leaves the row as it is.
    if (ativa && proprio && !Editando(q) && !q.IsEmpty()) q.Edit();
    // A granted limit shows as "Aprovado" whatever the last request says, and a missing state
    // shows as "Pendente". INFO_SITUACAO is not among the stored columns, so this affects the
    // screen only.
    if (q.State() == db::DataSetState::Edit) {
        if (Campo(q, "LIMITE_CREDITO").AsFloat() > 0) Campo(q, "INFO_SITUACAO").SetAsString(u"Aprovado"_s);
        else if (Campo(q, "INFO_SITUACAO").IsNull()) Campo(q, "INFO_SITUACAO").SetAsString(u"Pendente"_s);
        // For an existing customer the limit changes through the request button, not by typing.
        DBE_LimiteCliente->setEnabled(false);
    } else if (q.State() == db::DataSetState::Insert && !PodeSolicitarCredito()) {
        // A typed limit is filed as a request on saving: only by who may file one.
        DBE_LimiteCliente->setEnabled(false);
    }
    // An empty result, meaning the user has no permission row for the company, counts the same as
    // the control being off.
    const bool controle = !Q_ValidaPanel.IsEmpty() && Campo(Q_ValidaPanel, "ATIVAR_CONTROLE_ANALI_CREDITO").AsInteger() == 1;
    panLimiteCredito->setVisible(controle);
    // A request needs something to ask about, the credit control on and the user's right to ask.
    const bool algo = !Campo(q, "INFO_SITUACAO").IsNull() || !Campo(q, "LIMITE_CREDITO").IsNull() ||
                      !Campo(q, "LIMITE_CREDITO_AJUSTADO").IsNull();
    // The order of the tests matters: controle is true only if Q_ValidaPanel has a row, so its
    // SOLICITAR_CREDITO is read only then.
    B_SolicitarCredito->setEnabled(algo && controle && Campo(Q_ValidaPanel, "SOLICITAR_CREDITO").AsInteger() == 1);
    // The starting point for the comparison in GravaCliente. It is taken after the row has been
    // put into edit, so the text is the one the user really starts from.
    GuardaValorCredito = DBE_LimiteCliente->text();
    // 26
    P_HorarioRecebimento();
    AtualizaRede();
    // 7
    if (RegiaoVenda->Edit->isEnabled() && !RegiaoVenda->Edit->isReadOnly()) RegiaoVenda->Edit->setFocus(Qt::OtherFocusReason);
}

bool TF_Entidade2_Cliente::temRegra(const char* tabela, const char* coluna)
{
    // The table and column names are inserted into the SQL text, so they must be constants of this
    // code and never user input; the customer code is bound. A row counts only if the column is
    // neither null nor 0.
    const QVariant v = consulta(kTag + u" SELECT %1 FROM %2 WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE"
                                       " AND NVL(TO_CHAR(%1), '0') <> '0' LIMIT 1"_s.arg(QString::fromLatin1(coluna),
                                                                                       QString::fromLatin1(tabela)),
                                {{u"CODIGO_CLIENTE"_s, CodigoCliente()}});
    return !v.isNull();
}

void TF_Entidade2_Cliente::FormClose(ui::CloseAction& action)
{
    TF_Entidade2_Papel::FormClose(action);
    TF_Entidade2_Detalhe& hub = Hub();
    const QDateTime cadastro = Campo(hub.qryEntidade, "DATA_CADASTRO").AsDateTime();
    // The rule applies to entities registered after 5 January 2004: one dated that very day may
    // close freely, one dated the 6th is checked. Without a customer code there is nothing to
    // check.
    if (cadastro.isValid() && cadastro.date() > QDate(2004, 1, 5) && CodigoCliente() != 0) {
        db::Query t;
        t.SQL().SetText(kTag + u" SELECT PROPRIETARIO, AGENTE_VENDA FROM KORVA_FIN.TIPO_CADASTRO WHERE CODIGO = :CODIGO"_s);
        t.ParamByName(u"CODIGO"_s).SetAsString(TipoCadastro->Edit->text().trimmed());
        t.Open();
        // The registration type decides whether the check is made: either of its two flags is
        // enough, and then both the owner and the agent are looked for.
        if (!t.IsEmpty() && (Campo(t, "PROPRIETARIO").AsInteger() == 1 || Campo(t, "AGENTE_VENDA").AsInteger() == 1)) {
            QString falta;
            // The owner is reported first, and the agent only when the owner is in order, so the
            // user gets one message at a time. Customer type 14 needs no owner, yet still needs an
            // agent.
            if (Campo(qryCliente, "CODIGO_TIPO_CLIENTE").AsInteger() != 14 &&
                !temRegra("KORVA_FIN.CLIENTE_PROPRIETARIO", "ID_CLIENTE_PROPRIETARIO"))
                falta = u"É necessário incluir o proprietário"_s;
            else if (!temRegra("KORVA_FIN.CLIENTE_REPRESENTANTE", "ID_CLIENTE_REPRESENTANTE"))
                falta = u"É necessário incluir o Agente de Venda!"_s;
            if (!falta.isEmpty()) {
                ui::Dialogs::MessageDlg(falta, ui::MsgDlgType::Warning, ui::mbOK);
                // Cancels the closing. The return comes before the queries are closed and the
                // controls disabled, so the form stays usable for adding what is missing.
                action = ui::CloseAction::None;
                return;
            }
        }
    }
    // Reached only when the form really closes.
    qryFilial.Close();
    DBE_LimiteCliente->setEnabled(false);
    B_SolicitarCredito->setEnabled(false);
}

bool TF_Entidade2_Cliente::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F3 in the collection postal code does what the search button does, and nothing if the
        // button is disabled. The key is consumed in both cases, so it does not reach the base
        // class.
        if (watched == dbeCEP && k->key() == Qt::Key_F3) {
            if (btnPesquisaCEPCobranca->isEnabled()) ui::guarded([this] { btnPesquisaCEPCobrancaClick(); });
            return true;
        }
    }
    return TF_Entidade2_Papel::eventFilter(watched, e);
}

// Makes this form the one opened for entity type 1, the same number the constructor passes to the
// base.
void RegistraCliente() { RegistraPapel(1, AbreFormulario<TF_Entidade2_Cliente>()); }

} // namespace korva::partners
