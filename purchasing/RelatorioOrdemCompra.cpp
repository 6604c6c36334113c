/*
 * Prints a purchase order: letterhead and terms, one line per approved item with an optional grid
 * of sizes, totals, conditions and signatures. The constructor sets the SQL, lays out the bands
 * and attaches the hooks; the figures and texts that depend on data are filled in by those hooks
 * while the report runs. The report walks Q_Ordem_Compra, and the other queries take their
 * parameters from its current row, so it has to be open on the order for them to find anything.
 * The report's own BeforePrint loads the system parameters first, because the band hooks and the
 * signature block depend on them.
 */
#include "purchasing/RelatorioOrdemCompra.h"
#include "purchasing/OrdemCompraEdicao.h"

#include "framework/Globais.h"
#include "framework/Listagem.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "purchasing/Dinheiro.h"

#include <cmath>

namespace korva::purchasing {

namespace report = platform::report;
namespace db = platform::db;
using platform::FormatFloat;
using report::reportFont;

TF_Relatorio_Ordem_Compra_Direta_Grade* F_Relatorio_Ordem_Compra_Direta_Grade = nullptr;

namespace {

// In these masks a zero is a digit that is always shown, a # one shown when present, and the comma
// asks for thousands grouping. The signs printed are the module's own, so 1234.5 comes out as
// 1.234,50.
const QString kMoeda = QStringLiteral("##,###,##0.00");
const QString kValor = QStringLiteral(",0.00");
// The percent sign is copied as it stands, with no multiplication by 100, because the rates are
// stored as percentages: 2.5 prints 2,50%.
const QString kTaxa = QStringLiteral("##0.00%");
// Quantities and prices with every decimal they were stored with (up to six).
const QString kPreco = QStringLiteral("##,###,##0.00####");

// The query is nested because a level can't use the aliases it defines itself: Y joins the tables,
// Z adds IPI and discount, and the outermost level combines them. With a discounted unit value of
// 9.50, quantity 3, IPI 2.85 and a surcharge of 10, it computes 28.50 + 2.85 = 31.35, then 34.485,
// rounded to 34.49. Order, supplier and company columns repeat on each item row, which lets the
// bands read them from whatever row is current. Carrier and index are left joins, so an order
// without them still prints. CONFIG_KORVA is cross joined and must hold a single row, or the items
// would multiply.
QString sqlOrdemCompra()
{
    // VALOR_ITEM_DESCONTO comes from the database; the amounts are rounded
    // there, the surcharge applied to the value with IPI. The line prints the
    // item's stored value (VALOR_TOTAL_ITEM): it is what the supplier is
    // charged, and the order's value is made of it.
    return QStringLiteral(
        "SELECT /*PRG #1503*/ Z.*,"
        "       ROUND(ROUND(Z.VALOR_ITEM_DESCONTO * Z.QUANTIDADE, 2) + Z.VALOR_IPI"
        "             + (ROUND(Z.VALOR_ITEM_DESCONTO * Z.QUANTIDADE, 2) + Z.VALOR_IPI) * Z.ACRESCIMO_PERCENTUAL / 100, 2)"
        "         AS VALOR_LIQUIDO_ITEM"
        "  FROM (SELECT Y.*,"
        "               PKG_ORDEM_COMPRA.VALOR_IPI_ITEM(Y.ID_ITEM_COMPRA) AS VALOR_IPI,"
        "               Y.VALOR_UNITARIO * Y.QUANTIDADE - Y.VALOR_ITEM_DESCONTO * Y.QUANTIDADE AS VALOR_DESCONTO"
        "          FROM (SELECT IC.NUMERO_ORDEM_COMPRA, IC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM,"
        "                       OC.PREVISAO_ENTREGA AS PREVISAO, OC.CODIGO_FORNECEDOR, OC.OBSERVACAO, OC.CODIGO_EMPRESA,"
        "                       IC.ID_ITEM_COMPRA, IC.CODIGO_MATERIAL, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,"
        "                       CASE WHEN CK.DESCRICAO_MATERIAL_COMPRA = 'M' THEN SUBSTR(M.NOME, 1, 250)"
        "                            ELSE KORVA_MAT.NOME_MATERIAL(IC.CODIGO_MATERIAL, OC.CODIGO_FORNECEDOR) END AS NOME_PRODUTO,"
        "                       SUBSTR(KORVA_MAT.F_UNIDADE_CONVERSAO_COMPRA(IC.CODIGO_MATERIAL, OC.CODIGO_FORNECEDOR, NULL, NULL),"
        "                              1, 3) AS UNIDADE_MEDIDA,"
        "                       IC.QUANTIDADE, IC.VALOR_UNITARIO, NVL(IC.VALOR_TOTAL, 0) AS VALOR_TOTAL_ITEM,"
        "                       NVL(IC.DESCONTO_PERCENTUAL, 0) AS DESCONTO_PERCENTUAL,"
        "                       NVL(IC.DESCONTO_PROMOCIONAL, 0) AS DESCONTO_PROMOCIONAL,"
        "                       NVL(IC.DESCONTO_OUTROS, 0) AS DESCONTO_OUTROS,"
        "                       NVL(IC.PERCENTUAL_IPI, 0) AS PERCENTUAL_IPI,"
        "                       NVL(IC.ACRESCIMO_PERCENTUAL, 0) AS ACRESCIMO_PERCENTUAL,"
        "                       NVL(PKG_ORDEM_COMPRA.VALOR_UNITARIO_DESCONTO_ITEM(IC.ID_ITEM_COMPRA), 0) AS VALOR_ITEM_DESCONTO,"
        "                       OC.FRETE, OC.VALOR_TOTAL AS VALOR_ORDEM,"
        "                       OC.DESCONTO, OC.DESCONTO2, OC.DESCONTO3, OC.DESCONTO4, OC.DESCONTO5, OC.DESCONTO6,"
        "                       F.RAZAO_SOCIAL AS NOME_FORNECEDOR, NVL(F.ENDERECO, '') || ' ' || NVL(F.NUMERO, '') AS ENDERECO,"
        "                       F.CGC, F.CIDADE, F.CEP, F.FONE, F.FAX, F.NOME_VENDEDOR AS VENDEDOR,"
        "                       EM.RAZAO_SOCIAL,"
        "                       NVL(EM.ENDERECO, '') || ' ' || NVL(EM.NUMERO, '') || ' - Cep: ' || NVL(EM.CEP, '') || ' - ' ||"
        "                       NVL(EM.CIDADE, '') || '(' || NVL(EM.UF, '') || ')' AS ENDERECO_EMPRESA,"
        "                       NVL(EM.FONE, '') || ' / ' || NVL(EM.FAX, '') AS FONE_FAX,"
        "                       NVL(EM.CGC, '') || '   /   ' || NVL(EM.INSCRICAO_ESTADUAL, '') AS CNPJ_IE,"
        "                       LE.DESCRICAO_LOCAL,"
        "                       CASE OC.TIPO_FRETE"
        "                         WHEN 'F' THEN 'FOB - Transportadora: ' || NVL(T.RAZAO_SOCIAL, '')"
        "                         WHEN 'I' THEN 'CIF/FOB - CIF Até: ' || NVL(OC.LIMITE_FRETE_CIF, '') || ' - ' ||"
        "                                       NVL(T.RAZAO_SOCIAL, '')"
        "                         WHEN 'C' THEN 'CIF'"
        "                         WHEN 'A' THEN 'A Retirar'"
        "                         ELSE '' END AS TIPO_FRETE,"
        "                       I.DESCRICAO AS DESCRICAO_INDICE"
        "                  FROM KORVA_MAT.ORDEM_COMPRA OC"
        "                  JOIN KORVA_MAT.ITEM_COMPRA IC ON IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
        "                                               AND IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA"
        "                  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL"
        "                  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR"
        "                  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = OC.CODIGO_EMPRESA"
        "                  JOIN KORVA_MAT.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = OC.SEQUENCIAL_LOCAL_ENTREGA"
        "                  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = OC.SEQUENCIAL_TRANSPORTADORA"
        "                  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = OC.CODIGO_INDICE"
        "                  CROSS JOIN KORVA.CONFIG_KORVA CK"
        "                 WHERE OC.ANO_ORDEM_COMPRA = :ANO AND OC.NUMERO_ORDEM_COMPRA = :NUMERO"
        "                   AND IC.APROVADO = 1) Y) Z"
        " ORDER BY Z.ANO_ORDEM_COMPRA, Z.NUMERO_ORDEM_COMPRA, Z.CODIGO_MATERIAL, Z.ID_ITEM_COMPRA");
}

// Rows with TIPO 2 carry quantities in T1 to T15, and QUANTIDADE is their sum along the row. Each
// term goes through NVL because a single null would turn the whole sum into null.
QString sqlItemGrade()
{
    QString soma;
    for (int i = 1; i <= 15; ++i) soma += QStringLiteral("%1NVL(G.T%2, 0)").arg(i > 1 ? QStringLiteral(" + ") : QString()).arg(i);
    return QStringLiteral("SELECT /*PRG #1503*/ G.*, %1 AS QUANTIDADE"
                          "  FROM KORVA_MAT.ITEM_COMPRA_GRADE G"
                          " WHERE G.ID_ITEM_COMPRA = :ID_ITEM_COMPRA AND G.TIPO = 2"
                          " ORDER BY G.ID_ITEM_COMPRA_GRADE")
        .arg(soma);
}

// In the row with TIPO 1 the same T1 to T15 hold product ids instead of quantities. Each id leads
// through PRODUTO to its size, whose SIGLA becomes the column title. The joins are left joins so
// that an unused column gives a null title and doesn't drop the row.
QString sqlTitulos()
{
    QString colunas, juncoes;
    for (int i = 1; i <= 15; ++i) {
        // For i = 1 this adds "TA1.SIGLA AS SIGLA1", for i = 2 ", TA2.SIGLA AS SIGLA2".
        // titulosGrade and colunasGrade read the columns by these aliases.
        colunas += QStringLiteral("%1TA%2.SIGLA AS SIGLA%2").arg(i > 1 ? QStringLiteral(", ") : QString()).arg(i);
        juncoes += QStringLiteral(" LEFT JOIN KORVA_VEN.PRODUTO P%1 ON P%1.SEQUENCIAL_PRODUTO = G.T%1"
                                  " LEFT JOIN KORVA_VEN.TAMANHO TA%1 ON TA%1.ID_TAMANHO = P%1.ID_TAMANHO")
                       .arg(i);
    }
    return QStringLiteral("SELECT /*PRG #1503*/ %1 FROM KORVA_MAT.ITEM_COMPRA_GRADE G%2"
                          " WHERE G.ID_ITEM_COMPRA = :ID_ITEM_COMPRA AND G.TIPO = 1"
                          " ORDER BY G.ID_ITEM_COMPRA_GRADE")
        .arg(colunas, juncoes);
}

report::Label& rotulo(report::Band& band, double left, double top, const QString& texto, double pontos = 7.5,
                      bool negrito = true)
{
    return band.addLabel(left, top, texto, reportFont(pontos, negrito));
}

// The control is named after its column. A column printed twice, such as the supplier's name in
// the header and in the signatures, is renamed by the caller through the returned reference to
// keep the names distinct.
report::DataText& campo(report::Band& band, double left, double top, double width, db::DataSet& ds, const char* nome,
                        double pontos = 7.5, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft)
{
    report::DataText& t =
        band.addDataText(left, top, width, 4, ds, QString::fromLatin1(nome), reportFont(pontos, negrito), alinhamento);
    t.Name = QString::fromLatin1(nome);
    return t;
}

} // namespace

// The hooks set up here capture this, so the object must stay at its address, neither moved nor
// copied, as long as the report can run. The SQL texts are set once; later runs change just the
// parameters.
TF_Relatorio_Ordem_Compra_Direta_Grade::TF_Relatorio_Ordem_Compra_Direta_Grade()
{
    Q_Ordem_Compra.SQL().SetText(sqlOrdemCompra());
    Q_Item_Grade.SQL().SetText(sqlItemGrade());
    Q_Titulos.SQL().SetText(sqlTitulos());
    Q_Condicao.SQL().SetText(QStringLiteral(
        "SELECT * FROM KORVA_MAT.CONDICOES_COMPRA WHERE CODIGO_EMPRESA = :EMPRESA"
        " ORDER BY CODIGO_EMPRESA, CODIGO_CONDICAO_COMPRA"));
    // MAX without GROUP BY returns one row even when nothing matches, with a null in it.
    // imprimeCondicoes therefore tests for null and not for an empty result; the same goes for the
    // next query.
    Q_Alcada.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ MAX(ALCADA.IMPRIME) AS IMPRIME_CONDICOES FROM KORVA_MAT.ALCADA"
        " WHERE ALCADA.CODIGO_EMPRESA = :EMPRESA"));
    Q_Alcada_Especial.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ MAX(IMPRIME_CONDICOES) AS IMPRIME_CONDICOES FROM KORVA_MAT.ALCADA_ESPECIAL"
        " WHERE CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO AND CODIGO_EMPRESA = :EMPRESA"));
    // A date-term method shows its due date (its name when none was given),
    // any other method its name; in order of days to go.
    Q_Pagamento.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ CASE WHEN FP.DATA = 1 THEN COALESCE(TO_CHAR(PGTO.DATA, 'DD/MM/YYYY'), FP.DESCRICAO)"
        "                          ELSE FP.DESCRICAO END AS DESCRICAO"
        "  FROM KORVA_MAT.PAGAMENTO_ORDEM PGTO, KORVA_MAT.FORMA_PAGAMENTO FP"
        " WHERE FP.CODIGO_FORMA_PAGAMENTO = PGTO.CODIGO_FORMA_PAGAMENTO"
        "   AND PGTO.ANO_ORDEM_COMPRA = :ANO AND PGTO.NUMERO_ORDEM_COMPRA = :NUMERO"
        " ORDER BY CASE WHEN FP.DATA = 1 THEN CAST(PGTO.DATA AS date) - CAST(TRUNC(SYSDATE()) AS date)"
        "               ELSE FP.DIAS END, FP.DESCRICAO"));

    report::Report& r = Relatorio_Ordem_Compra_Direta_Grade;
    r.Title = QStringLiteral("Ordem de Compra");
    r.PageSize = QPageSize(QPageSize::A4);
    r.Orientation = QPageLayout::Portrait;
    // Ten millimetres on each side leave 190 of the A4 width of 210. The fixed positions below
    // count on it: the last item column starts at 172 and is 18 wide.
    r.Margins = QMarginsF(10, 10, 10, 10);
    r.DataSet = &Q_Ordem_Compra;
    // An order without approved items returns no rows, so it gives no printed order.
    r.PrintIfEmpty = false;
    r.PrintFirstPageHeader = true;
    r.PrintLastPageFooter = true;
    const double largura = r.contentWidth();
    db::Query& q = Q_Ordem_Compra;

    // ---- letterhead, supplier and order terms, column titles ----
    PageHeader = &r.addBand(report::BandKind::PageHeader, 61);
    PageHeader->Name = QStringLiteral("PageHeader");
    report::Band& h = *PageHeader;
    QRImage1 = &h.addImage(0, 0, 30, 18);
    // The picture itself is loaded on the first run, in the report's BeforePrint.
    QRImage1->Name = QStringLiteral("QRImage1");
    QRImage1->Stretch = true;
    QRImage1->KeepAspect = true;
    rotulo(h, 33, 0.5, QStringLiteral("Faturar para:"), 8);
    campo(h, 55, 0, 93, q, "RAZAO_SOCIAL", 10, true);
    rotulo(h, 33, 6, QStringLiteral("Endereço  : "));
    campo(h, 55, 6, 93, q, "ENDERECO_EMPRESA");
    rotulo(h, 33, 10.5, QStringLiteral("Fone/Fax:"));
    campo(h, 55, 10.5, 93, q, "FONE_FAX");
    rotulo(h, 33, 15, QStringLiteral("CNPJ / I.E.:"));
    campo(h, 55, 15, 93, q, "CNPJ_IE");

    h.addRect(150, 0, 40, 19, 0.3);
    rotulo(h, 152, 1, QStringLiteral("Pag.:"), 7);
    h.addSysData(162, 1, 26, 4, report::SysDataKind::PageNumber, reportFont(7), Qt::AlignRight).Name =
        QStringLiteral("Pagina");
    h.addLabel(150, 5, 40, 4.5, QStringLiteral("Ordem de Compra Nº"), reportFont(8, true), Qt::AlignHCenter);
    // The year is aligned right up to 169 and the number left from 171, with the slash between
    // them, so the three controls read as one number whatever their lengths.
    campo(h, 150, 9.5, 19, q, "ANO_ORDEM_COMPRA", 11, true, Qt::AlignRight).Height = 5;
    h.addLabel(169, 9.5, 2, 5, QStringLiteral("/"), reportFont(11, true), Qt::AlignHCenter);
    campo(h, 171, 9.5, 19, q, "NUMERO_ORDEM_COMPRA", 11, true).Height = 5;
    rotulo(h, 152, 14.5, QStringLiteral("Documento"), 7);
    campo(h, 167, 14.5, 22, q, "NUMERO_ORDEM", 7);
    h.addHLine(0, 20.5, largura, 0.4);

    rotulo(h, 1, 22, QStringLiteral("Fornecedor:"), 8);
    campo(h, 21, 22, 13, q, "CODIGO_FORNECEDOR", 8, true);
    campo(h, 34, 22, 150, q, "NOME_FORNECEDOR", 8, true);
    rotulo(h, 1, 26.5, QStringLiteral("Endereço:"));
    campo(h, 20, 26.5, 95, q, "ENDERECO");
    rotulo(h, 118, 26.5, QStringLiteral("Cep:"));
    campo(h, 128, 26.5, 20, q, "CEP");
    rotulo(h, 150, 26.5, QStringLiteral("CNPJ:"));
    campo(h, 160, 26.5, 30, q, "CGC");
    rotulo(h, 1, 31, QStringLiteral("Cidade:"));
    campo(h, 20, 31, 95, q, "CIDADE");
    rotulo(h, 118, 31, QStringLiteral("Fone:"));
    campo(h, 128, 31, 62, q, "FONE");
    rotulo(h, 1, 35.5, QStringLiteral("Vendedor:"));
    campo(h, 20, 35.5, 95, q, "VENDEDOR");
    rotulo(h, 118, 35.5, QStringLiteral("Fax:"));
    campo(h, 128, 35.5, 62, q, "FAX");
    h.addHLine(0, 40.25, largura, 0.2);
    rotulo(h, 1, 41, QStringLiteral("Pagamento:"));
    // Created empty; the header's BeforePrint writes the text, since the order isn't known yet at
    // this point.
    lb_Pagamento = &h.addLabel(20, 41, 125, 4, QString(), reportFont(7.5));
    lb_Pagamento->Name = QStringLiteral("lb_Pagamento");
    rotulo(h, 148, 41, QStringLiteral("Índice:"));
    campo(h, 160, 41, 30, q, "DESCRICAO_INDICE");
    rotulo(h, 1, 45.5, QStringLiteral("Emissão:"));
    // The issue date is the report's own date and not a column of the order, so a later printing
    // shows a later date.
    h.addSysData(20, 45.5, 25, 4, report::SysDataKind::Date, reportFont(7.5)).Name = QStringLiteral("Emissao");
    rotulo(h, 48, 45.5, QStringLiteral("Entrega:"));
    campo(h, 62, 45.5, 25, q, "PREVISAO");
    rotulo(h, 90, 45.5, QStringLiteral("Descontos:"));
    lb_Descontos = &h.addLabel(107, 45.5, 83, 4, QString(), reportFont(7.5));
    lb_Descontos->Name = QStringLiteral("DESCONTOS_ORDEM_COMPRA");
    rotulo(h, 1, 50, QStringLiteral("Tipo Frete:"));
    campo(h, 20, 50, 170, q, "TIPO_FRETE");

    // Columns of the item lines: left edge and width, in mm.
    struct Coluna {
        const char* titulo;
        double left, width;
        Qt::Alignment alinhamento;
    };
    // Each column starts where the one before ends: 26 + 51 = 77, 77 + 15 = 92, and so on up to
    // 190. Changing a width means moving the left edges after it. The order must also match
    // camposItem below, which is paired with this table by index.
    const Coluna colunas[] = {
        {"SQ", 0, 6, Qt::AlignLeft},          {"UND", 6, 8, Qt::AlignLeft},        {"CODIGO", 14, 12, Qt::AlignLeft},
        {"PRODUTO", 26, 51, Qt::AlignLeft},   {"QTDE", 77, 15, Qt::AlignRight},    {"VR. UNIT.", 92, 17, Qt::AlignRight},
        {"D.PERC.", 109, 12, Qt::AlignRight}, {"D.PROM.", 121, 12, Qt::AlignRight}, {"OUTROS D.", 133, 15, Qt::AlignRight},
        {"ACRÉSC.", 148, 12, Qt::AlignRight}, {"IPI", 160, 12, Qt::AlignRight},    {"VR. TOTAL", 172, 18, Qt::AlignRight},
    };
    report::Shape& faixa = h.addRect(0, 55.5, largura, 5, 0.2);
    faixa.Fill = QColor(0xE0, 0xE0, 0xE0);
    for (const Coluna& c : colunas) {
        // Titles small enough to stand whole over their columns.
        report::Label& t = h.addLabel(c.left + 0.5, 56, c.width - 1, 4, QString::fromUtf8(c.titulo), reportFont(6, true),
                                      c.alinhamento);
        t.Name = QStringLiteral("Titulo_") + QString::fromUtf8(c.titulo);
    }
    // The payment and discount texts are built each time the header prints, from the row the
    // report is on. textoPagamento runs its query again each time.
    h.BeforePrint = [this](report::Band&, bool&) {
        lb_Pagamento->Caption = textoPagamento();
        lb_Descontos->Caption = textoDescontos();
    };

    // ---- one line per item ----
    Detail = &r.addBand(report::BandKind::Detail, 4.5);
    Detail->Name = QStringLiteral("Detail");
    report::Band& d = *Detail;
    // Parallel to colunas: the entry at an index is the dataset column printed under the title at
    // that index. The first is null because SQ is a counter and not a column, and so the loop
    // below starts at 1.
    const char* camposItem[] = {nullptr,          "UNIDADE_MEDIDA",     "CODIGO_MATERIAL", "NOME_PRODUTO",
                                "QUANTIDADE",     "VALOR_UNITARIO",     "DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL",
                                "DESCONTO_OUTROS", "ACRESCIMO_PERCENTUAL", "PERCENTUAL_IPI",  "VALOR_TOTAL_ITEM"};
    lb_SQ = &d.addLabel(0.5, 0.4, 5, 3.8, QString(), reportFont(7));
    lb_SQ->Name = QStringLiteral("lb_SQ");
    for (size_t i = 1; i < std::size(colunas); ++i) {
        const Coluna& c = colunas[i];
        report::DataText& t = d.addDataText(c.left + 0.5, 0.4, c.width - 1, 3.8, q, QString::fromLatin1(camposItem[i]),
                                            reportFont(7), c.alinhamento);
        t.Name = QString::fromLatin1(camposItem[i]);
        // The supplier reads the whole name: it wraps at words and the line grows.
        if (qstrcmp(camposItem[i], "NOME_PRODUTO") == 0) t.WordWrap = t.AutoStretch = true;
    }
    // The rule under each line follows the line's height.
    d.Frame.Bottom = true;
    d.Frame.Width = 0.1;
    d.Frame.Color = QColor(0xB0, 0xB0, 0xB0);
    // Runs before each item prints, and the item's size grid follows it, so this is where the
    // grid's data must be made ready. The counter is raised first: the first item prints 01, the
    // hundredth 100.
    d.BeforePrint = [this](report::Band&, bool&) {
        lb_SQ->Caption = FormatFloat(QStringLiteral("00"), ++Sequencia);
        // With any other setting the grid band is disabled, and its queries are spared as well.
        if (compraGrade_ == 1) {
            Q_Item_Grade.Close();
            Q_Item_Grade.ParamByName(QStringLiteral("ID_ITEM_COMPRA"))
                .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value());
            Q_Item_Grade.Open();
            // The order of these three matters. The formats are applied again because the query
            // has just been reopened, and the titles must be loaded before colunasGrade, which
            // looks at them to decide which columns print.
            formatos();
            titulosGrade();
            colunasGrade();
        }
    };

    // ---- the item's size grid ----
    SubDetailGrade = &r.addSubDetail(3.8, &Q_Item_Grade);
    report::Band& gh = SubDetailGrade->addHeader(4);
    gh.Name = QStringLiteral("CabecalhoGrade");
    // The sizes start at 26, the left edge of the PRODUTO column. Fifteen columns of 6 take them
    // to 26 + 90 = 116, where the quantity begins.
    constexpr double kInicioGrade = 26, kLarguraTamanho = 6;
    for (int i = 0; i < 15; ++i) {
        lb_T[size_t(i)] = &gh.addLabel(kInicioGrade + i * kLarguraTamanho, 0.3, kLarguraTamanho, 3.5,
                                       QStringLiteral("T%1").arg(i + 1), reportFont(6.5, true), Qt::AlignHCenter);
        lb_T[size_t(i)]->Name = QStringLiteral("lb_T%1").arg(i + 1);
    }
    const double depoisTamanhos = kInicioGrade + 15 * kLarguraTamanho;
    // Positions 0 to 2 of depoisGrade_ are the titles and 3 to 5 the values of the same three
    // columns, in the same order. colunasGrade relies on that when it picks out the complement
    // with i % 3 == 2.
    depoisGrade_[0] = &gh.addLabel(depoisTamanhos, 0.3, 14, 3.5, QStringLiteral("Quantidade"), reportFont(6.5, true),
                                   Qt::AlignRight);
    depoisGrade_[1] = &gh.addLabel(depoisTamanhos + 16, 0.3, 17, 3.5, QStringLiteral("Destino"), reportFont(6.5, true));
    depoisGrade_[2] = &gh.addLabel(depoisTamanhos + 33, 0.3, 25, 3.5, QStringLiteral("Complemento"), reportFont(6.5, true));
    // The unit price hangs from the right margin and never shifts, so it is kept out of
    // depoisGrade_.
    gh.addLabel(largura - 16, 0.3, 16, 3.5, QStringLiteral("Vr. Unit."), reportFont(6.5, true), Qt::AlignRight);
    gh.addHLine(kInicioGrade, 3.9, largura - kInicioGrade, 0.1);
    report::Band& gd = SubDetailGrade->detail();
    gd.Name = QStringLiteral("LinhaGrade");
    for (int i = 0; i < 15; ++i) {
        db_T[size_t(i)] = &gd.addDataText(kInicioGrade + i * kLarguraTamanho, 0.2, kLarguraTamanho, 3.4, Q_Item_Grade,
                                          QStringLiteral("T%1").arg(i + 1), reportFont(6.5), Qt::AlignHCenter);
        db_T[size_t(i)]->Name = QStringLiteral("T%1").arg(i + 1);
    }
    depoisGrade_[3] = &gd.addDataText(depoisTamanhos, 0.2, 14, 3.4, Q_Item_Grade, QStringLiteral("QUANTIDADE"),
                                      reportFont(6.5), Qt::AlignRight);
    depoisGrade_[3]->Name = QStringLiteral("Grade_QUANTIDADE");
    depoisGrade_[4] = &gd.addDataText(depoisTamanhos + 16, 0.2, 17, 3.4, Q_Item_Grade, QStringLiteral("DESTINO"),
                                      reportFont(6.5));
    depoisGrade_[4]->Name = QStringLiteral("Grade_DESTINO");
    // The width is what is left before the unit price, less a millimetre of gap: 190 - 116 - 33 -
    // 17 = 24, from 149 to 173, with the price starting at 174.
    depoisGrade_[5] = &gd.addDataText(depoisTamanhos + 33, 0.2, largura - depoisTamanhos - 33 - 17, 3.4, Q_Item_Grade,
                                      QStringLiteral("COMPLEMENTO"), reportFont(6.5));
    depoisGrade_[5]->Name = QStringLiteral("Grade_COMPLEMENTO");
    // Keeps the positions of the full fifteen-column layout. colunasGrade starts from these for
    // each item; if it moved the controls from where they stand, the shifts would add up from item
    // to item.
    for (size_t i = 0; i < depoisGrade_.size(); ++i) {
        esquerdaDepoisGrade_[i] = depoisGrade_[i]->Left;
        larguraDepoisGrade_[i] = depoisGrade_[i]->Width;
    }
    gd.addDataText(largura - 16, 0.2, 16, 3.4, Q_Item_Grade, QStringLiteral("VALOR_UNITARIO"), reportFont(6.5),
                   Qt::AlignRight)
        .Name = QStringLiteral("Grade_VALOR_UNITARIO");
    report::Band& gf = SubDetailGrade->addFooter(1.2);
    gf.Name = QStringLiteral("RodapeGrade");
    gf.addHLine(kInicioGrade, 0.6, largura - kInicioGrade, 0.1);

    // ---- totals ----
    // The right column is the order as stored: its items' values summed, its
    // own header discounts, the freight and its value. The left column tells
    // what the item values already hold.
    Summary = &r.addBand(report::BandKind::Summary, 22);
    Summary->Name = QStringLiteral("Summary");
    report::Band& s = *Summary;
    s.addHLine(0, 0.5, largura, 0.4);
    rotulo(s, 80, 2, QStringLiteral("IPI nos Itens:"), 8);
    lb_Ipi = &s.addLabel(108, 2, 27, 4, QString(), reportFont(8), Qt::AlignRight);
    lb_Ipi->Name = QStringLiteral("lb_Ipi");
    rotulo(s, 80, 7, QStringLiteral("Desc. nos Itens:"), 8);
    lb_Desconto = &s.addLabel(108, 7, 27, 4, QString(), reportFont(8), Qt::AlignRight);
    lb_Desconto->Name = QStringLiteral("lb_Desconto");
    rotulo(s, 140, 2, QStringLiteral("Total dos Itens:"), 8);
    lb_TotalItens = &s.addLabel(165, 2, 25, 4, QString(), reportFont(8), Qt::AlignRight);
    lb_TotalItens->Name = QStringLiteral("lb_TotalItens");
    rotulo(s, 140, 7, QStringLiteral("(-) Desc. Ordem:"), 8);
    lb_DescontoOrdem = &s.addLabel(163, 7, 27, 4, QString(), reportFont(8), Qt::AlignRight);
    lb_DescontoOrdem->Name = QStringLiteral("lb_DescontoOrdem");
    rotulo(s, 140, 12, QStringLiteral("(+) Frete:"), 8);
    campo(s, 165, 12, 25, q, "FRETE", 8, false, Qt::AlignRight);
    s.addHLine(140, 16.5, largura - 140, 0.2);
    rotulo(s, 140, 17, QStringLiteral("Total:"), 8);
    campo(s, 165, 17, 25, q, "VALOR_ORDEM", 8, true, Qt::AlignRight);
    // Sums over the whole result by row number, which leaves the cursor the report is walking
    // where it is. The column indexes are looked up once, before the loop.
    s.BeforePrint = [this](report::Band&, bool&) {
        db::Query& o = Q_Ordem_Compra;
        const int ipi = o.FieldByName(QStringLiteral("VALOR_IPI")).Index();
        const int desconto = o.FieldByName(QStringLiteral("VALOR_DESCONTO")).Index();
        const int valor = o.FieldByName(QStringLiteral("VALOR_TOTAL_ITEM")).Index();
        // In cents, so that the printed lines add up to the cent.
        qint64 somaIpi = 0, somaDesconto = 0, somaItens = 0;
        auto centavos = [](const QVariant& v) { return dinheiro::Centavos(v.toDouble()); };
        for (int row = 0; row < o.RecordCount(); ++row) {
            somaIpi += centavos(o.valueAt(row, ipi));
            somaDesconto += centavos(o.valueAt(row, desconto));
            somaItens += centavos(o.valueAt(row, valor));
        }
        lb_Ipi->Caption = FormatFloat(kValor, double(somaIpi) / 100);
        lb_Desconto->Caption = FormatFloat(kValor, double(somaDesconto) / 100);
        lb_TotalItens->Caption = FormatFloat(kValor, double(somaItens) / 100);
        lb_DescontoOrdem->Caption = textoDescontosOrdem();
    };
    // Once the totals are out the numbering goes back to zero, so that the next run starts at 01
    // again.
    s.AfterPrint = [this](report::Band&) {
        Sequencia = 0;
        lb_SQ->Caption.clear();
    };

    // ---- observation and delivery place ----
    BandObservacao = &r.addBand(report::BandKind::Summary, 5);
    BandObservacao->Name = QStringLiteral("BandObservacao");
    rotulo(*BandObservacao, 0, 0.5, QStringLiteral("Observação:"), 8);
    report::DataText& obs = campo(*BandObservacao, 20, 0.5, largura - 20, q, "OBSERVACAO", 8);
    // The observation has no fixed length; it wraps within the width and takes more height as
    // needed.
    obs.WordWrap = true;
    obs.AutoStretch = true;
    BandLocal = &r.addBand(report::BandKind::Summary, 6);
    BandLocal->Name = QStringLiteral("BandLocal");
    rotulo(*BandLocal, 0, 0.5, QStringLiteral("Local de Entrega:"), 8);
    campo(*BandLocal, 28, 0.5, largura - 28, q, "DESCRICAO_LOCAL", 8);

    // ---- general purchase conditions ----
    BandCondicoes = &r.addBand(report::BandKind::Summary, 10);
    BandCondicoes->Name = QStringLiteral("BandCondicoes");
    BandCondicoes->addHLine(0, 0.5, largura, 0.2);
    rotulo(*BandCondicoes, 0, 1.5, QStringLiteral("Condicões Gerais de Compra:"), 8);
    Memo_Condicoes = &BandCondicoes->addMemo(0, 6, largura, 4, {}, reportFont(7));
    Memo_Condicoes->Name = QStringLiteral("Memo_Condicoes");
    // The answer goes out through imprime, and false keeps the band off the paper. The lines are
    // emptied before the test because the memo lives on between runs and would otherwise gather
    // the conditions of earlier ones.
    BandCondicoes->BeforePrint = [this](report::Band&, bool& imprime) {
        imprime = imprimeCondicoes();
        Memo_Condicoes->Lines.clear();
        if (!imprime) return;
        // Q_Condicao was opened by the report's BeforePrint for the order's company. First is
        // needed because an earlier pass leaves the cursor at the end.
        for (Q_Condicao.First(); !Q_Condicao.Eof(); Q_Condicao.Next())
            Memo_Condicoes->Lines << Q_Condicao.FieldByName(QStringLiteral("CODIGO_CONDICAO_COMPRA")).AsString() +
                                         QStringLiteral(" - ") +
                                         Q_Condicao.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    };

    // ---- signatures ----
    BandAssinatura = &r.addBand(report::BandKind::Summary, 28);
    BandAssinatura->Name = QStringLiteral("BandAssinatura");
    report::Band& a = *BandAssinatura;
    a.addHLine(10, 16, 75, 0.3);
    a.addHLine(105, 16, 75, 0.3);
    // Renamed because the header already has a control called NOME_FORNECEDOR.
    campo(a, 10, 17, 75, q, "NOME_FORNECEDOR", 7.5, false, Qt::AlignHCenter).Name = QStringLiteral("AssinaturaFornecedor");
    // Two heights for the company side: the person responsible on the upper line and the company
    // name on the lower. preparaAssinatura lifts the company name to the upper one when no person
    // is printed.
    posicaoResponsavel_ = 17;
    posicaoRazaoSocial_ = 21.5;
    lb_Responsavel = &a.addLabel(105, posicaoResponsavel_, 75, 4, QString(), reportFont(7.5, true), Qt::AlignHCenter);
    lb_Responsavel->Name = QStringLiteral("lb_Responsavel");
    db_RazaoSocialAssinatura = &campo(a, 105, posicaoRazaoSocial_, 75, q, "RAZAO_SOCIAL", 7.5, false, Qt::AlignHCenter);
    db_RazaoSocialAssinatura->Name = QStringLiteral("AssinaturaEmpresa");

    // Starts each run afresh. The parameters are read here and not in the constructor, so a
    // changed setting takes effect on the next run. They come before the grid switch and
    // preparaAssinatura, which use them.
    r.BeforePrint = [this](report::Report&, bool&) {
        compraGrade_ = int(framework::ParametroSistema(QStringLiteral("compra_grade")).toDouble());
        calculoFaturamento_ = framework::ParametroSistema(QStringLiteral("calculo_faturamento")).toString();
        responsavel_ = framework::ParametroSistema(QStringLiteral("responsavel_autoriza_compra"));
        SubDetailGrade->Enabled = compraGrade_ == 1;
        Sequencia = 0;
        formatos();
        Q_Condicao.Close();
        // With the order closed the company is null; a comparison with null matches no row, so the
        // conditions come out empty.
        Q_Condicao.ParamByName(QStringLiteral("EMPRESA"))
            .SetValue(Q_Ordem_Compra.Active() ? Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()
                                              : QVariant());
        Q_Condicao.Open();
        preparaAssinatura();
        // Tag marks that the logo was already asked for. It is set before the answer is known, so
        // a company without a logo isn't looked up again on each run.
        if (QRImage1->Tag == 0) {
            QRImage1->Tag = 1;
            if (auto logo = framework::LogotipoEmpresa()) QRImage1->Picture = *logo;
        }
    };
}

TF_Relatorio_Ordem_Compra_Direta_Grade::~TF_Relatorio_Ordem_Compra_Direta_Grade() = default;

// Gives the fields their printing masks. It runs at the start of the report and again after each
// reopening of the grid query; a closed query is skipped, as there would be nothing to format.
void TF_Relatorio_Ordem_Compra_Direta_Grade::formatos()
{
    auto formato = [](db::DataSet& ds, const char* nome, const QString& f) {
        // FindField may give null for a column the query doesn't have, and such a name is passed
        // over in silence.
        if (db::Field* campo = ds.FindField(QString::fromLatin1(nome))) campo->DisplayFormat = f;
    };
    if (Q_Ordem_Compra.Active()) {
        formato(Q_Ordem_Compra, "QUANTIDADE", kPreco);
        formato(Q_Ordem_Compra, "VALOR_UNITARIO", kPreco);
        for (const char* taxa : {"DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ACRESCIMO_PERCENTUAL"})
            formato(Q_Ordem_Compra, taxa, kTaxa);
        formato(Q_Ordem_Compra, "PERCENTUAL_IPI", QStringLiteral(",0.00%"));
        formato(Q_Ordem_Compra, "VALOR_TOTAL_ITEM", kValor);
        formato(Q_Ordem_Compra, "FRETE", kMoeda);
        formato(Q_Ordem_Compra, "VALOR_ORDEM", kMoeda);
        formato(Q_Ordem_Compra, "PREVISAO", QStringLiteral("dd/mm/yyyy"));
    }
    if (Q_Item_Grade.Active()) {
        // The temporary byte array lives until the end of the whole expression, so the pointer
        // from constData is valid during the call. The mask drops unused decimals: 12 prints 12
        // and 1.5 prints 1,5.
        for (int i = 1; i <= 15; ++i) formato(Q_Item_Grade, QStringLiteral("T%1").arg(i).toLatin1().constData(), QStringLiteral("#,##0.###"));
        formato(Q_Item_Grade, "QUANTIDADE", QStringLiteral("#,##0.###"));
        formato(Q_Item_Grade, "VALOR_UNITARIO", kPreco);
    }
}

// The six header discounts joined by "% + ", each as "990D99" gives it, in the
// module's decimal sign (the database's would print "1.50").
QString TF_Relatorio_Ordem_Compra_Direta_Grade::textoDescontos()
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) return {};
    QStringList partes;
    // Zero discounts are listed too. With 5 and 2 in the first two columns and zeros after them,
    // the text starts "5,00% + 2,00% + 0,00%" and runs on to six terms.
    for (const char* campo : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"})
        partes << FormatFloat(QStringLiteral("##0.00"), Q_Ordem_Compra.FieldByName(QString::fromLatin1(campo)).AsFloat());
    // The separator brings the percent sign of each term but the last, which gets its own here.
    return partes.join(QStringLiteral("% + ")) + QLatin1Char('%');
}

// The header discounts the order has, compounded in this order: "2,50% + 1,00%";
// "0,00%" when it has none.
QString TF_Relatorio_Ordem_Compra_Direta_Grade::textoDescontosOrdem()
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) return {};
    QStringList partes;
    for (const char* campo : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"}) {
        const double d = Q_Ordem_Compra.FieldByName(QString::fromLatin1(campo)).AsFloat();
        // Unlike textoDescontos, this leaves zeros out and shows up to four decimals: 2.125 prints
        // 2,125%.
        if (d != 0) partes << FormatFloat(QStringLiteral("##0.00##%"), d);
    }
    return partes.isEmpty() ? FormatFloat(QStringLiteral("##0.00%"), 0) : partes.join(QStringLiteral(" + "));
}

// Lists the order's payment methods in the order the query gives, joined by a bare comma. An order
// without payment rows gives an empty text, as does a closed or empty order query.
QString TF_Relatorio_Ordem_Compra_Direta_Grade::textoPagamento()
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) return {};
    Q_Pagamento.Close();
    Q_Pagamento.ParamByName(QStringLiteral("ANO")).SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    Q_Pagamento.ParamByName(QStringLiteral("NUMERO"))
        .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
    Q_Pagamento.Open();
    QStringList partes;
    for (Q_Pagamento.First(); !Q_Pagamento.Eof(); Q_Pagamento.Next())
        partes << Q_Pagamento.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    return partes.join(QLatin1Char(','));
}

// Puts the size names of the current item over the grid. It leaves Q_Titulos open on purpose:
// colunasGrade reads the same row next.
void TF_Relatorio_Ordem_Compra_Direta_Grade::titulosGrade()
{
    Q_Titulos.Close();
    Q_Titulos.ParamByName(QStringLiteral("ID_ITEM_COMPRA"))
        .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value());
    Q_Titulos.Open();
    if (Q_Titulos.IsEmpty()) return; // the titles keep their texts
    // A column with no size gets an empty title; it still prints if one of its rows has a
    // quantity.
    for (int i = 0; i < 15; ++i)
        lb_T[size_t(i)]->Caption = Q_Titulos.FieldByName(QStringLiteral("SIGLA%1").arg(i + 1)).AsString();
}

// Only the columns the item uses print (a size of its own, or a quantity),
// side by side; the row's quantity, destination and complement follow them.
void TF_Relatorio_Ordem_Compra_Direta_Grade::colunasGrade()
{
    // The SIGLA fields are read further down only when there is a title row; without one, the
    // quantities alone decide.
    const bool comTitulos = Q_Titulos.Active() && !Q_Titulos.IsEmpty();
    // The first column can serve as the origin for each item because it never moves: when used it
    // is placed at this same position, and when unused its position isn't touched.
    const double inicio = lb_T[0]->Left, largura = lb_T[0]->Width;
    int usadas = 0;
    for (int i = 0; i < 15; ++i) {
        const QString nome = QStringLiteral("T%1").arg(i + 1);
        bool usada = comTitulos && !Q_Titulos.FieldByName(QStringLiteral("SIGLA%1").arg(i + 1)).AsString().isEmpty();
        const int coluna = Q_Item_Grade.FieldByName(nome).Index();
        // Stops at the first quantity other than zero and doesn't look at all when the size
        // already has a title. Reading by row number keeps the grid's cursor in place for
        // printing.
        for (int row = 0; !usada && row < Q_Item_Grade.RecordCount(); ++row)
            usada = Q_Item_Grade.valueAt(row, coluna).toDouble() != 0;
        lb_T[size_t(i)]->Enabled = usada;
        db_T[size_t(i)]->Enabled = usada;
        if (!usada) continue;
        // Title and value move together. If only T2 and T5 are used, T2 goes to 26 and T5 to 32.
        lb_T[size_t(i)]->Left = db_T[size_t(i)]->Left = inicio + usadas * largura;
        ++usadas;
    }
    // The width of the unused columns. With two in use it is 13 * 6 = 78, so the quantity moves
    // from 116 to 38, right after the second column, and the complement's value grows from 24 to
    // 102. With none in use the quantity starts at 26.
    const double folga = (15 - usadas) * largura;
    for (size_t i = 0; i < depoisGrade_.size(); ++i) {
        depoisGrade_[i]->Left = esquerdaDepoisGrade_[i] - folga;
        // the complement takes the room the columns left
        if (i % 3 == 2) depoisGrade_[i]->Width = larguraDepoisGrade_[i] + folga;
    }
}

// Decides whether the general conditions print. If a family and group among the order's items has
// a special level, that level decides; if not, the company's general level does. Either way the
// flag must be 1 and the company must have conditions registered.
bool TF_Relatorio_Ordem_Compra_Direta_Grade::imprimeCondicoes()
{
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) return false;
    const QVariant empresa = Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
    const bool temCondicoes = Q_Condicao.Active() && !Q_Condicao.IsEmpty();

    // The special levels of the order's families and groups: the one that
    // prints least decides.
    db::Query especiais;
    // Gives one row for each family and group that has a special level and occurs in the order. It
    // sorts by the third column, the flag, so groups with 1 and 0 put the 0 first, and the
    // conditions stay off for the whole order. Items count here whether approved or not.
    especiais.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ AE.CODIGO_FAMILIA, AE.CODIGO_GRUPO, MAX(AE.IMPRIME_CONDICOES) AS IMPRIME_CONDICOES"
        "  FROM KORVA_MAT.ALCADA_ESPECIAL AE"
        " WHERE AE.CODIGO_EMPRESA = :EMPRESA"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IC"
        "                 JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL"
        "                WHERE IC.ANO_ORDEM_COMPRA = :ANO AND IC.NUMERO_ORDEM_COMPRA = :NUMERO"
        "                  AND M.CODIGO_FAMILIA = AE.CODIGO_FAMILIA AND M.CODIGO_GRUPO = AE.CODIGO_GRUPO)"
        " GROUP BY AE.CODIGO_FAMILIA, AE.CODIGO_GRUPO"
        " ORDER BY 3, 1, 2"));
    especiais.ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa);
    especiais.ParamByName(QStringLiteral("ANO")).SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    especiais.ParamByName(QStringLiteral("NUMERO"))
        .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
    especiais.Open();
    // Points to whichever query holds the answer, so that the test at the end is the same for
    // both.
    db::Query* decide = &Q_Alcada;
    if (!especiais.IsEmpty()) {
        especiais.First();
        Q_Alcada_Especial.Close();
        Q_Alcada_Especial.ParamByName(QStringLiteral("FAMILIA")).SetValue(especiais.FieldByName(QStringLiteral("CODIGO_FAMILIA")).Value());
        Q_Alcada_Especial.ParamByName(QStringLiteral("GRUPO")).SetValue(especiais.FieldByName(QStringLiteral("CODIGO_GRUPO")).Value());
        Q_Alcada_Especial.ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa);
        Q_Alcada_Especial.Open();
        decide = &Q_Alcada_Especial;
    } else {
        Q_Alcada.Close();
        Q_Alcada.ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa);
        Q_Alcada.Open();
    }
    // The reference belongs to the chosen query, which stays open until the test is done. Null
    // means that no level was found and counts as a refusal.
    const db::Field& imprime = decide->FieldByName(QStringLiteral("IMPRIME_CONDICOES"));
    return !imprime.IsNull() && imprime.AsFloat() == 1 && temCondicoes;
}

// The same two controls serve each run, so both branches set the position and the visibility in
// full; otherwise a change of the setting would leave the previous layout behind.
void TF_Relatorio_Ordem_Compra_Direta_Grade::preparaAssinatura()
{
    if (calculoFaturamento_ == QLatin1String("METODO_I")) {
        lb_Responsavel->Enabled = false;
        db_RazaoSocialAssinatura->Top = posicaoResponsavel_;
    } else {
        lb_Responsavel->Enabled = true;
        // Prints "Configurar" in place of the name when the parameter is null, so the page itself
        // shows that it has to be set. A parameter that is empty but not null prints as a blank
        // line.
        lb_Responsavel->Caption = responsavel_.isNull() ? QStringLiteral("Configurar") : responsavel_.toString();
        db_RazaoSocialAssinatura->Top = posicaoRazaoSocial_;
    }
}

// Runs the whole report, hooks included, and returns the finished pages. Each call starts from the
// parameters and the numbering again, so it can be repeated.
report::PageModel TF_Relatorio_Ordem_Compra_Direta_Grade::Prepara(const QDateTime& printTime)
{
    return Relatorio_Ordem_Compra_Direta_Grade.prepare(printTime);
}

void TF_Relatorio_Ordem_Compra_Direta_Grade::Preview()
{
    // Hands over a function and not ready pages, so each call of it prepares the order anew. It
    // captures this, so the report object must exist for as long as the function can be called.
    framework::VisualizaPaginas([this] { return Prepara(); });
}

} // namespace korva::purchasing
