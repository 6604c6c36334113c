// Printing a purchase order: the approval and sent marks, then the fixed-pitch
// text print or the previewed report, by the configured print style.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "platform/core/Format.h"
#include "platform/report/TextPrinter.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/RelatorioOrdemCompra.h"

#include <QDate>
#include <cmath>

namespace korva::purchasing {

namespace report = platform::report;
using framework::AlinhaDireita;
using framework::AlinhaEsquerda;
using framework::TrimEsquerda;
using platform::FormatFloat;
namespace TextStyle = report::TextStyle;

namespace {

// Prints a purchase order by its number and year. Impressao prepares the query texts, writes the
// approval and sent marks, and then chooses by a system parameter between the text print and the
// report preview. The text print reads one query whose rows repeat the order's data beside each
// item, and walks down the page with the line counter kept in the screen object. That counter is
// shared with the new-page step, which prints the company header and moves it below.
const QString kTraco = QString(80, QLatin1Char('-'));

// Gives the two queries their text on the first print; later prints find it there and just bind
// new parameters.
void preparaConsultasImpressao(TF_Compra_Direta& tela)
{
    if (tela.Q_Parametro.SQL().Count() == 0)
        tela.Q_Parametro.SQL().SetText(QStringLiteral(
            "SELECT /*PRG #1503*/ RAZAO_SOCIAL, NVL(ENDERECO, '') || ' ' || NVL(NUMERO, '') AS ENDERECO, BAIRRO, CIDADE,"
            " CEP, FONE, FAX, INSCRICAO_ESTADUAL, CGC"
            "  FROM KORVA_FIS.EMPRESA"
            " WHERE CODIGO_EMPRESA = :codigo_empresa"));
    // The suggestion is two months of average use less the stock, but not below 0: an average of
    // 50 with 30 in stock suggests 70, with 120 in stock 0. The margin is on cost, so cost 8 and
    // price 10 give 25; a cost of 0 is replaced by 1 to avoid dividing by zero. The cross join
    // supplies the three month starts once, and LAST_DAY closes each month. The left join keeps
    // orders without an EMPENHO row.
    if (tela.Q_Imprime_Ordem.SQL().Count() == 0)
        // Identical item rows of one material print once: the items are grouped by
        // every column read, the IPI summed over the group. The statistics are
        // computed on the grouped rows. The IPI is the order report's: on the
        // discounted value, not on item totals that already hold it.
        tela.Q_Imprime_Ordem.SQL().SetText(QStringLiteral(
            "SELECT /*PRG #1503*/ Y.*,"
            "       CASE WHEN 2 * Y.MEDIA_CONSUMO - Y.ESTOQUE_ATUAL >= 0 THEN 2 * Y.MEDIA_CONSUMO - Y.ESTOQUE_ATUAL"
            "            ELSE 0 END AS SUGESTAO_COMPRA,"
            "       (Y.PRECO_VENDA - Y.PRECO_CUSTO) * 100 / CASE WHEN Y.PRECO_CUSTO = 0 THEN 1 ELSE Y.PRECO_CUSTO END AS MARGEM_LUCRO"
            "  FROM (SELECT X.*,"
            "               KORVA_MAT.ESTOQUE_ATUAL(X.CODIGO_MATERIAL, TRUNC(X.DATA_EMISSAO), X.CODIGO_EMPRESA) AS ESTOQUE_ATUAL,"
            "               KORVA_MAT.CONSUMO_MEDIO_PERIODO_MES(X.CODIGO_MATERIAL, P.D1,"
            "                                                   LAST_DAY(CAST(P.D3 AS date)), 3) AS MEDIA_CONSUMO,"
            "               TO_CHAR(KORVA_MAT.DATA_ULTIMA_ENTRADA(X.CODIGO_MATERIAL, X.DATA_EMISSAO), 'DD/MM') AS ULTIMA_ENTRADA,"
            "               KORVA_MAT.F_VALOR_REAL(X.DATA_EMISSAO, X.CODIGO_MATERIAL) AS PRECO_CUSTO,"
            "               PKG_ORDEM_COMPRA.PRECO_VENDA(X.CODIGO_MATERIAL, :tabela_preco) AS PRECO_VENDA,"
            "               KORVA_MAT.ENTRADAS(X.CODIGO_MATERIAL, P.D1, LAST_DAY(CAST(P.D1 AS date)),"
            "                                  X.CODIGO_EMPRESA) AS ENTRADA_PRIMEIRO_MES,"
            "               KORVA_MAT.ENTRADAS(X.CODIGO_MATERIAL, P.D2, LAST_DAY(CAST(P.D2 AS date)),"
            "                                  X.CODIGO_EMPRESA) AS ENTRADA_SEGUNDO_MES,"
            "               KORVA_MAT.ENTRADAS(X.CODIGO_MATERIAL, P.D3, LAST_DAY(CAST(P.D3 AS date)),"
            "                                  X.CODIGO_EMPRESA) AS ENTRADA_TERCEIRO_MES,"
            "               KORVA_MAT.SAIDAS(X.CODIGO_MATERIAL, P.D1, LAST_DAY(CAST(P.D1 AS date)),"
            "                                X.CODIGO_EMPRESA) AS SAIDA_PRIMEIRO_MES,"
            "               KORVA_MAT.SAIDAS(X.CODIGO_MATERIAL, P.D2, LAST_DAY(CAST(P.D2 AS date)),"
            "                                X.CODIGO_EMPRESA) AS SAIDA_SEGUNDO_MES,"
            "               KORVA_MAT.SAIDAS(X.CODIGO_MATERIAL, P.D3, LAST_DAY(CAST(P.D3 AS date)),"
            "                                X.CODIGO_EMPRESA) AS SAIDA_TERCEIRO_MES,"
            "               KORVA_MAT.PRAZO_ULTIMA_COMPRA(X.CODIGO_FORNECEDOR, X.DATA_EMISSAO) AS PRAZO_ULTIMA_COMPRA"
            "          FROM (SELECT SUM(PKG_ORDEM_COMPRA.VALOR_IPI_ITEM(IC.ID_ITEM_COMPRA)) AS IPI_ORDEM_COMPRA,"
            "                       OC.CODIGO_FORNECEDOR, OC.NUMERO_ORDEM, OC.PREVISAO_ENTREGA, OC.FRETE, OC.IPI, OC.DESCONTO,"
            "                       OC.VALOR_TOTAL, OC.DATA_EMISSAO, OC.OBSERVACAO, OC.CODIGO_EMPRESA,"
            "                       E.CODIGO_EMPENHO, E.DESCRICAO AS DESCRICAO_EMPENHO,"
            "                       IC.NUMERO_ORDEM_COMPRA, IC.ANO_ORDEM_COMPRA, IC.CODIGO_MATERIAL, IC.VALOR_UNITARIO,"
            "                       IC.QUANTIDADE, IC.VALOR_TOTAL AS VALOR_TOTAL_ITEM,"
            "                       M.CODIGO_UNIDADE_MEDIDA, M.NOME AS NOME_MATERIAL,"
            "                       F.NOME_VENDEDOR, F.RAZAO_SOCIAL AS RAZAO_SOCIAL_FORNECEDOR,"
            "                       NVL(F.ENDERECO, '') || ' ' || NVL(F.NUMERO, '') AS ENDERECO, F.CGC, F.CIDADE, F.FONE, F.FAX"
            "                  FROM KORVA_MAT.ORDEM_COMPRA OC"
            "                  JOIN KORVA_MAT.ITEM_COMPRA IC ON IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
            "                                               AND IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA"
            "                  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL"
            "                  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR"
            "                  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = OC.CODIGO_EMPENHO"
            "                 WHERE OC.ANO_ORDEM_COMPRA = :ano AND OC.NUMERO_ORDEM_COMPRA = :numero"
            "                 GROUP BY OC.CODIGO_FORNECEDOR, OC.NUMERO_ORDEM, OC.PREVISAO_ENTREGA, OC.FRETE, OC.IPI, OC.DESCONTO,"
            "                       OC.VALOR_TOTAL, OC.DATA_EMISSAO, OC.OBSERVACAO, OC.CODIGO_EMPRESA,"
            "                       E.CODIGO_EMPENHO, E.DESCRICAO,"
            "                       IC.NUMERO_ORDEM_COMPRA, IC.ANO_ORDEM_COMPRA, IC.CODIGO_MATERIAL, IC.VALOR_UNITARIO,"
            "                       IC.QUANTIDADE, IC.VALOR_TOTAL, M.CODIGO_UNIDADE_MEDIDA, M.NOME,"
            "                       F.NOME_VENDEDOR, F.RAZAO_SOCIAL, F.ENDERECO, F.NUMERO, F.CGC, F.CIDADE, F.FONE, F.FAX) X"
            "         CROSS JOIN (SELECT CAST(:primeira_data AS timestamp) AS D1, CAST(:segunda_data AS timestamp) AS D2,"
            "                            CAST(:terceira_data AS timestamp) AS D3) P) Y"
            " ORDER BY Y.ANO_ORDEM_COMPRA, Y.NUMERO_ORDEM_COMPRA, Y.CODIGO_MATERIAL"));
}

// The payment terms of the order: each due date, or the method's name.
QString textoPagamento(double ano, double numero)
{
    // Gives one text per payment row, joined by commas. The order is that of the method's name,
    // also for rows that show a due date; an order without payment rows gives an empty text.
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ CASE WHEN PAGAMENTO_ORDEM.DATA IS NULL THEN FORMA_PAGAMENTO.DESCRICAO"
        "                          ELSE TO_CHAR(PAGAMENTO_ORDEM.DATA, 'DD/MM/YYYY') END AS DESCRICAO"
        "  FROM KORVA_MAT.PAGAMENTO_ORDEM, KORVA_MAT.FORMA_PAGAMENTO"
        " WHERE PAGAMENTO_ORDEM.CODIGO_FORMA_PAGAMENTO = FORMA_PAGAMENTO.CODIGO_FORMA_PAGAMENTO"
        "   AND ANO_ORDEM_COMPRA = :ano_ordem AND NUMERO_ORDEM_COMPRA = :numero_ordem"
        " ORDER BY FORMA_PAGAMENTO.DESCRICAO"));
    q.ParamByName(QStringLiteral("ano_ordem")).SetValue(ano);
    q.ParamByName(QStringLiteral("numero_ordem")).SetValue(numero);
    q.Open();
    QStringList partes;
    for (q.First(); !q.Eof(); q.Next()) partes << q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    return partes.join(QStringLiteral(", "));
}

QString texto(db::Query& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
// A text in the room its line leaves it (the page has 80 columns; a value
// that cannot fit whole is cut at the edge, never printed past it).
QString cabe(const QString& s, int coluna, int ultimaColuna = 80) { return s.trimmed().left(ultimaColuna - coluna + 1); }
double numero(db::Query& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
// Cuts toward zero without rounding: 5.9 becomes 5 and -2.7 becomes -2.
double inteiro(double valor) { return std::trunc(valor); }

// " 3/24": the month right-aligned to two places and the year's last two digits.
QString mesAno(const QDate& d)
{
    // The year is padded with a zero, so one ending in 5 after the remainder shows as "05", and
    // the result is five characters wide in any month, as the column heading needs.
    return AlinhaDireita(QString::number(d.month()), 2) + QLatin1Char('/') +
           QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

// The fixed-pitch print of the order: a company header on every page, the
// order block, three lines per item with its purchasing statistics, the
// observation, the totals and the signatures.
class ImpressaoTexto {
public:
    // Keeps references to the screen and the printer without owning them, so both must outlive
    // this object.
    ImpressaoTexto(TF_Compra_Direta& tela, report::TextPrinter& rd, double numero, double ano)
        : tela_(tela), rd_(rd), numero_(numero), ano_(ano)
    {
    }

    // Prints the whole order from top to bottom: it binds and opens the query, sets up the
    // printer, then writes order block, items, observation, totals and signatures.
    // preparaConsultasImpressao must have run before.
    void Executa()
    {
        db::Query& q = tela_.Q_Imprime_Ordem;
        // The window of months ends with the current one.
        const QDate m0 = QDate::currentDate();
        // Counted from day 1, so adding months cannot hit a day that the target month lacks. In
        // January the three months are November, December and January, the first two of the
        // previous year.
        const QDate primeira = QDate(m0.year(), m0.month(), 1).addMonths(-2);
        const QDate segunda = QDate(m0.year(), m0.month(), 1).addMonths(-1);
        const QDate terceira = QDate(m0.year(), m0.month(), 1);

        const QString pagamento = textoPagamento(ano_, numero_);

        q.Close();
        q.ParamByName(QStringLiteral("ano")).SetValue(ano_);
        q.ParamByName(QStringLiteral("numero")).SetValue(numero_);
        q.ParamByName(QStringLiteral("tabela_preco")).SetValue(tela_.sequencial_tab_preco_default);
        q.ParamByName(QStringLiteral("primeira_data")).SetAsDateTime(QDateTime(primeira.startOfDay()));
        q.ParamByName(QStringLiteral("segunda_data")).SetAsDateTime(QDateTime(segunda.startOfDay()));
        q.ParamByName(QStringLiteral("terceira_data")).SetAsDateTime(QDateTime(terceira.startOfDay()));
        q.Open();

        // Both counters belong to the screen and still hold the values of an earlier print, so
        // they are reset before the first header is made.
        tela_.linha = 0;
        tela_.pagina = 0;
        // Installed before the printer is opened, because the order block below starts on the line
        // that Cabecalho sets.
        rd_.OnNewPage = [this](report::TextPrinter&) { Cabecalho(); };
        rd_.Open();
        rd_.Setup(&tela_);
        rd_.SetColumns(80);
        rd_.SetLines(66);

        q.First();
        int& linha = tela_.linha;
        // Reads the line at the moment of the call, so each print lands on the current line, also
        // right after a page change.
        auto imprime = [this](int coluna, const QString& s, report::TextStyles estilo = TextStyle::Normal) {
            rd_.Print(tela_.linha, coluna, s, estilo);
        };
        const auto bold = TextStyle::Bold;

        imprime(1, QStringLiteral("Ordem Compra No: ") +
                       TrimEsquerda(texto(q, "NUMERO_ORDEM_COMPRA") + QLatin1Char('/') + texto(q, "ANO_ORDEM_COMPRA")),
                bold);
        // The internal number may take 22 characters: label and value end by column 80.
        imprime(43, cabe(QStringLiteral("Numero Interno: ") + TrimEsquerda(texto(q, "NUMERO_ORDEM")), 43), bold);
        ++linha;
        imprime(1, kTraco);
        ++linha;
        // Fone and Fax (up to 20 characters each) end at column 80; the texts at
        // their left keep to the room before them.
        auto campo = [&](const char* rotulo, const QString& valor, int ultimaColuna = 80) {
            // The value starts at column 14 under any label. Up to column 80 that leaves 67
            // characters; with the limit of 53 used beside Fone and Fax it leaves 40.
            imprime(1, QString::fromLatin1(rotulo), bold);
            imprime(14, cabe(valor, 14, ultimaColuna));
        };
        campo("Fornecedor: ", texto(q, "CODIGO_FORNECEDOR") + QStringLiteral("  ") + texto(q, "RAZAO_SOCIAL_FORNECEDOR"));
        ++linha;
        campo("Endereco: ", texto(q, "ENDERECO"));
        ++linha;
        campo("C.N.P.J.: ", texto(q, "CGC"));
        ++linha;
        campo("Cidade: ", texto(q, "CIDADE"), 53);
        imprime(55, QStringLiteral("Fone: "), bold);
        // From column 61 to the edge there is room for exactly 20 characters.
        imprime(61, cabe(texto(q, "FONE"), 61));
        ++linha;
        campo("Vendedor: ", texto(q, "NOME_VENDEDOR"), 53);
        imprime(55, QStringLiteral("Fax: "), bold);
        imprime(61, cabe(texto(q, "FAX"), 61));
        ++linha;
        campo("Pagamento: ", pagamento);
        ++linha;
        campo("Emissao: ", texto(q, "DATA_EMISSAO"));
        ++linha;
        campo("Previsao: ", texto(q, "PREVISAO_ENTREGA"));
        ++linha;
        campo("Empenho: ", texto(q, "CODIGO_EMPENHO") + QStringLiteral(" - ") + texto(q, "DESCRICAO_EMPENHO"));
        ++linha;
        imprime(1, kTraco);
        ++linha;
        // Column numbers remain those of the 80-column page while condensed text takes less room.
        // That is why a name of 30 characters can start at column 5 with the quantity already at
        // column 25.
        const auto negritoC17 = TextStyle::Bold | TextStyle::Condensed17;
        imprime(1,
                QStringLiteral("Codigo Descricao                         Quantidade Unitario    Total Ul.Ent.  Ul.Custo"
                               "  -E/S-  -E/S-  -E/S-   Md.Entrada     Estoque"),
                negritoC17);
        ++linha;
        // The second heading line names the figures of each item's second line. The blanks carry
        // it past the columns from code to last entry, so the month names stand over the entries
        // and exits.
        imprime(1,
                QString(70, QLatin1Char(' ')) + QStringLiteral("Margem   Pr.Venda  ") + mesAno(primeira) +
                    QStringLiteral("  ") + mesAno(segunda) + QStringLiteral("  ") + mesAno(terceira) +
                    QStringLiteral("   Md.Consumo    Sugestao"),
                negritoC17);
        ++linha;
        imprime(1, kTraco);
        ++linha;

        const auto c17 = TextStyle::Condensed17;
        // Added up from the printed rows, unlike the order total below, which is read from the
        // order itself.
        double quantidadeTotal = 0, ipiOrdem = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            // The name on two lines of 30, broken at words.
            const QStringList nome = platform::report::wrapColumns(texto(q, "NOME_MATERIAL"), 30, 2);
            // Each month is cut to whole units before the average is taken, so the printed average
            // agrees with the printed months.
            const double e1 = inteiro(numero(q, "ENTRADA_PRIMEIRO_MES"));
            const double e2 = inteiro(numero(q, "ENTRADA_SEGUNDO_MES"));
            const double e3 = inteiro(numero(q, "ENTRADA_TERCEIRO_MES"));
            imprime(1, AlinhaDireita(texto(q, "CODIGO_MATERIAL"), 6), c17);
            // value(0) and value(1) give an empty text when the name has fewer lines, so a short
            // name leaves its second line blank.
            imprime(5, AlinhaEsquerda(nome.value(0), 30), c17);
            imprime(25, AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.00"), numero(q, "QUANTIDADE")), 10), c17);
            imprime(31, AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.000"), numero(q, "VALOR_UNITARIO")), 8), c17);
            imprime(37, AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.00"), numero(q, "VALOR_TOTAL_ITEM")), 8), c17);
            imprime(43, AlinhaDireita(texto(q, "ULTIMA_ENTRADA"), 5), c17);
            imprime(48, AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.00"), numero(q, "PRECO_CUSTO")), 8), c17);
            imprime(53, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), e1), 5), c17);
            imprime(57, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), e2), 5), c17);
            imprime(61, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), e3), 5), c17);
            // The average is cut as well: entries of 10, 10 and 12 give 32 / 3, printed as 10.
            imprime(65, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), inteiro((e1 + e2 + e3) / 3)), 10), c17);
            // The stock is cut to whole units although the format shows two decimals, which are
            // therefore zeros.
            imprime(74,
                    AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.00"), inteiro(numero(q, "ESTOQUE_ATUAL"))), 10),
                    c17);
            ++linha;
            // A page may break between the two lines of an item. The second line then follows the
            // company header directly, as Cabecalho does not repeat the column headings.
            VerificaPagina();
            imprime(5, AlinhaEsquerda(nome.value(1), 30), c17);
            imprime(43, AlinhaDireita(FormatFloat(QStringLiteral("##0.00"), numero(q, "MARGEM_LUCRO")), 5), c17);
            imprime(48, AlinhaDireita(FormatFloat(QStringLiteral("##,##0.00"), numero(q, "PRECO_VENDA")), 8), c17);
            // The exits use the same columns as the entries of the line above, 53, 57 and 61, so
            // the two figures of one month stand under each other.
            imprime(53, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), inteiro(numero(q, "SAIDA_PRIMEIRO_MES"))), 5), c17);
            imprime(57, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), inteiro(numero(q, "SAIDA_SEGUNDO_MES"))), 5), c17);
            imprime(61, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), inteiro(numero(q, "SAIDA_TERCEIRO_MES"))), 5), c17);
            imprime(65, AlinhaDireita(FormatFloat(QStringLiteral("#,##0"), inteiro(numero(q, "MEDIA_CONSUMO"))), 10), c17);
            imprime(74,
                    AlinhaDireita(FormatFloat(QStringLiteral("###,###,##0.00"), inteiro(numero(q, "SUGESTAO_COMPRA"))), 10),
                    c17);
            ++linha;
            imprime(1, kTraco);
            ++linha;
            VerificaPagina();
            quantidadeTotal += numero(q, "QUANTIDADE");
            // The query gives the IPI per group of identical items, and the groups together make
            // up the order's.
            ipiOrdem += numero(q, "IPI_ORDEM_COMPRA");
        }
        // The order's own fields repeat in each row, so the first row serves for the observation
        // and totals after the loop has run to the end.
        q.First();

        // Observation: two lines always, then each further piece of 70 while
        // the text goes on.
        linha += 2;
        // The counter moved by two without printing, so the limit has to be tested before the rule
        // is printed.
        VerificaPagina();
        imprime(1, kTraco);
        ProximaLinha();
        // Up to five lines of 70, broken at words.
        const QStringList obs = platform::report::wrapColumns(texto(q, "OBSERVACAO"), 70, 5);
        imprime(1, QStringLiteral("OBS: "), bold);
        // The first two lines are printed even when the observation is empty, since value() then
        // gives an empty text; this keeps the block's least height fixed.
        imprime(7, AlinhaEsquerda(obs.value(0), 70));
        ProximaLinha();
        imprime(7, AlinhaEsquerda(obs.value(1), 70));
        ProximaLinha();
        // Starts at the third piece and, with the limit of five given to wrapColumns, runs three
        // times at most.
        for (int i = 2; i < obs.size(); ++i) {
            imprime(7, AlinhaEsquerda(obs[i], 70));
            ProximaLinha();
        }
        imprime(1, kTraco);
        ProximaLinha();

        const auto negritoC12 = TextStyle::Bold | TextStyle::Condensed12;
        const auto c12 = TextStyle::Condensed12;
        // Right-aligns a figure to ten characters so that the values of the two total lines end in
        // the same columns; the discount passes its own format.
        auto valor = [](double v, const QString& formato = QStringLiteral("###,###,##0.00")) {
            return AlinhaDireita(FormatFloat(formato, v), 10);
        };
        imprime(1, QStringLiteral("Quant. Total: "), negritoC12);
        imprime(14, valor(quantidadeTotal), c12);
        imprime(30, QStringLiteral("Valor Total: "), negritoC12);
        // The total stored with the order, which is not recalculated here from the items.
        imprime(42, valor(numero(q, "VALOR_TOTAL")), c12);
        imprime(55, QStringLiteral("Valor IPI: "), negritoC12);
        imprime(66, valor(ipiOrdem), c12);
        ProximaLinha();
        imprime(1, kTraco);
        ProximaLinha();

        imprime(1, QStringLiteral("Frete: "), negritoC12);
        imprime(14, valor(numero(q, "FRETE")), c12);
        imprime(30, QStringLiteral("Desconto: "), negritoC12);
        imprime(42, valor(numero(q, "DESCONTO"), QStringLiteral("###,###,##0.00%")), c12);
        imprime(55, QStringLiteral("Prazo Ult. Compra: "), negritoC12);
        // Condensed 12: ten characters take eight columns; the value ends by column 80.
        imprime(70, texto(q, "PRAZO_ULTIMA_COMPRA").trimmed().left(13), c12);
        ProximaLinha();
        imprime(1, kTraco);
        ProximaLinha();

        // Leaves blank lines for the signatures to be written above the dashes.
        linha += 3;
        if (linha > 60) rd_.NewPage();
        imprime(1, QStringLiteral("---------------------------  ---------------------------  ----------------------"));
        // A plain step without the page check, which could otherwise part the dashes from their
        // captions.
        ++linha;
        imprime(1, QStringLiteral("  Data/Assin. Comprador               Diretoria           Vendedor/Representante"));
        // The printer is closed inside Executa because its new-page handler points to this object,
        // which the caller discards right afterwards.
        rd_.Close();
    }

private:
    // The new-page step: the company header, five lines.
    void Cabecalho()
    {
        db::Query& p = tela_.Q_Parametro;
        // Closed and read again on each page, which also makes the header follow the company in
        // use when the same screen prints later.
        p.Close();
        p.ParamByName(QStringLiteral("codigo_empresa")).SetValue(framework::EmpresaAtual());
        p.Open();
        const auto bold = TextStyle::Bold;
        // Expanded, 40 characters fill the line; a longer name prints at the
        // normal pitch rather than past the edge.
        const QString razao = texto(p, "RAZAO_SOCIAL").trimmed();
        // The length is tested after trimming, so trailing blanks of the stored name do not cost
        // it the expanded print.
        if (razao.size() <= 40) rd_.Print(1, 1, razao, TextStyle::Bold | TextStyle::Expanded);
        else rd_.Print(1, 1, cabe(razao, 1), bold);
        // Every field within 80 columns: fax and CNPJ (up to 20 characters)
        // end at column 80, the city at the edge.
        rd_.Print(2, 1, QStringLiteral("Endereco: "), bold);
        // Each value is cut one column or more before the next label: 40 characters here before
        // Cidade at 55, 19 for the postal code and 20 for the telephone in the next line, 35 for
        // the state registration.
        rd_.Print(2, 14, cabe(texto(p, "ENDERECO"), 14, 53));
        rd_.Print(2, 55, QStringLiteral("Cidade: "), bold);
        rd_.Print(2, 63, cabe(texto(p, "CIDADE"), 63));
        rd_.Print(3, 1, QStringLiteral("Cep: "), bold);
        rd_.Print(3, 7, cabe(texto(p, "CEP"), 7, 25));
        rd_.Print(3, 27, QStringLiteral("Fone: "), bold);
        rd_.Print(3, 35, cabe(texto(p, "FONE"), 35, 54));
        rd_.Print(3, 55, QStringLiteral("Fax: "), bold);
        rd_.Print(3, 61, cabe(texto(p, "FAX"), 61));
        rd_.Print(4, 1, QStringLiteral("Ins.Est: "), bold);
        rd_.Print(4, 14, cabe(texto(p, "INSCRICAO_ESTADUAL"), 14, 48));
        rd_.Print(4, 50, QStringLiteral("C.N.P.J.: "), bold);
        rd_.Print(4, 61, cabe(texto(p, "CGC"), 61));
        rd_.Print(5, 1, kTraco);
        ++tela_.pagina;
        tela_.linha = 6;
    }

    void VerificaPagina()
    {
        // Called after the counter has moved and before the next print. NewPage brings in
        // Cabecalho, which resets the counter, so the caller continues on the new page without
        // further steps.
        if (tela_.linha > 62) rd_.NewPage();
    }
    void ProximaLinha()
    {
        // Moves and then tests, so the line is valid for printing on return. The item loop moves
        // the counter by hand where a break is not wanted.
        ++tela_.linha;
        VerificaPagina();
    }

    // The screen supplies the two queries, the price table and the line and page counters; nothing
    // here is freed by this class.
    TF_Compra_Direta& tela_;
    report::TextPrinter& rd_;
    const double numero_;
    const double ano_;
};

// Where approval is configured, only an order the approval procedure approved
// is marked approved by printing; the sent mark is set in every case.
void marcaAprovadaEnviada(double numeroOrdem, double anoOrdem)
{
    const QVariant aprovacao = framework::ParametroSistema(QStringLiteral("utiliza_aprovacao_ordem_compra"));
    // A missing parameter counts like 0: approval is not in use, and printing itself marks the
    // order approved.
    bool aprova = aprovacao.isNull() || aprovacao.toDouble() == 0;
    if (!aprova) {
        db::Query v;
        v.SQL().SetText(QStringLiteral("SELECT /*PRG #1503*/ APROVADO FROM KORVA_MAT.ORDEM_COMPRA"
                                       " WHERE NUMERO_ORDEM_COMPRA = :numero_ordem AND ANO_ORDEM_COMPRA = :ano_ordem"));
        v.ParamByName(QStringLiteral("numero_ordem")).SetValue(numeroOrdem);
        v.ParamByName(QStringLiteral("ano_ordem")).SetValue(anoOrdem);
        v.Open();
        // With approval in use the stored mark decides. An order that is not found counts as not
        // approved.
        aprova = !v.IsEmpty() && v.FieldByName(QStringLiteral("APROVADO")).AsString() == QLatin1String("S");
    }
    // Both statements and their variant without approval take the same two parameters, so one
    // helper binds the order's key for them.
    auto executa = [&](const QString& sql) {
        db::Query u;
        u.SQL().SetText(sql);
        u.ParamByName(QStringLiteral("numero_ordem")).SetValue(numeroOrdem);
        u.ParamByName(QStringLiteral("ano_ordem")).SetValue(anoOrdem);
        u.ExecSQL();
    };
    if (aprova) {
        // The items carry the mark as the number 1 and the order as the letter 'S', so the two
        // updates cannot share a value.
        executa(QStringLiteral("update /*PRG #1503*/ KORVA_MAT.ITEM_COMPRA set APROVADO = 1"
                               " where NUMERO_ORDEM_COMPRA = :numero_ordem and ANO_ORDEM_COMPRA = :ano_ordem"));
        executa(QStringLiteral("update /*PRG #1503*/ KORVA_MAT.ORDEM_COMPRA set APROVADO = 'S', enviada = 1"
                               " where NUMERO_ORDEM_COMPRA = :numero_ordem and ANO_ORDEM_COMPRA = :ano_ordem"));
    } else {
        // Leaves APROVADO untouched on order and items, and records just the sending.
        executa(QStringLiteral("update /*PRG #1503*/ KORVA_MAT.ORDEM_COMPRA set enviada = 1"
                               " where NUMERO_ORDEM_COMPRA = :numero_ordem and ANO_ORDEM_COMPRA = :ano_ordem"));
    }
}

} // namespace

void TF_Compra_Direta::Impressao()
{
    // Uses the key of the order open on the screen; the other overload takes any order's key and
    // does not store it.
    Impressao(numero_ordem, ano_ordem);
}

// The reprint list prints its own order: the open order's key stays as it is.
void TF_Compra_Direta::Impressao(double numeroOrdem, double anoOrdem)
{
    // Has to come first, as the text print binds parameters of queries that get their text here.
    preparaConsultasImpressao(*this);
    // The marks are written before any output, so they stand whether or not the previewed report
    // is then printed.
    marcaAprovadaEnviada(numeroOrdem, anoOrdem);

    // The parameter is compared as text. Any other value, and a missing one too, leads to the
    // report preview below.
    if (framework::ParametroSistema(QStringLiteral("calculo_faturamento")).toString() == QLatin1String("METODO_A")) {
        report::TextPrinter RDprint1;
        RDprint1.Title = QStringLiteral("Ordem de Compra");
        // Asks the printer to replace accented letters, which names and observations from the
        // database may contain; the fixed labels are already written without them.
        RDprint1.TransliterateAccents = true;
        // The temporary object lives until the end of this statement, long enough for its new-page
        // handler, because Executa closes the printer before returning.
        ImpressaoTexto(*this, RDprint1, numeroOrdem, anoOrdem).Executa();
        return;
    }

    // The report is held in a shared pointer variable while it exists, so each way out below has
    // to delete it and set the variable back to null.
    F_Relatorio_Ordem_Compra_Direta_Grade = new TF_Relatorio_Ordem_Compra_Direta_Grade();
    try {
        TF_Relatorio_Ordem_Compra_Direta_Grade& f = *F_Relatorio_Ordem_Compra_Direta_Grade;
        f.Q_Ordem_Compra.Close();
        f.Q_Ordem_Compra.ParamByName(QStringLiteral("ANO")).SetValue(anoOrdem);
        f.Q_Ordem_Compra.ParamByName(QStringLiteral("NUMERO")).SetValue(numeroOrdem);
        f.Q_Ordem_Compra.Open();
        // Opened after the order query because its key comes from there: the id of the item on
        // which that query stands after opening.
        f.Q_Item_Grade.Close();
        f.Q_Item_Grade.ParamByName(QStringLiteral("ID_ITEM_COMPRA"))
            .SetValue(f.Q_Ordem_Compra.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value());
        f.Q_Item_Grade.Open();
        f.Preview();
    } catch (...) {
        // Repeats the normal clean-up before passing the error on, since the raw pointer has no
        // owner that would free the report during an exception.
        delete F_Relatorio_Ordem_Compra_Direta_Grade;
        F_Relatorio_Ordem_Compra_Direta_Grade = nullptr;
        throw;
    }
    // The report is gone once Preview has returned; nothing may use it or its queries beyond this
    // point.
    delete F_Relatorio_Ordem_Compra_Direta_Grade;
    F_Relatorio_Ordem_Compra_Direta_Grade = nullptr;
}

} // namespace korva::purchasing
