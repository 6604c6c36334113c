/*
 * Checks the global field lists that live between LibraryLoad and LibraryExit. After the load,
 * each list is measured by its item count and its number of empty texts, then searched by item
 * text, and the entry found is compared with its expected column name, API name and JSON type. The
 * order of the steps matters: the lists are reached through global pointers that are set after the
 * load and null again after the exit.
 */
#include "integration/DeDadosParaJSON.h"
#include "module/Library.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::integration;

// The five field lists exist from the module's load to LibExit, with the
// look-ups a bank-slip integration makes on them.
TEST(ListasCamposTest, BuiltAtLoadAndFreedAtExit)
{
    module::LibraryLoad();
    ASSERT_NE(ListaCamposTitulo, nullptr);

    // semTexto is the expected number of items whose text is empty: the first list has 58 items,
    // 26 of them empty, which leaves 32 with a text.
    struct Lista { TListaCampos* lista; int itens; int semTexto; };
    for (const Lista& l : {Lista{ListaCamposTitulo, 58, 26}, Lista{ListaCamposImpressao, 1, 0},
                           Lista{ListaCamposCedente, 11, 0}, Lista{ListaCamposConta, 10, 0},
                           Lista{ListaCamposConvenio, 15, 0}}) {
        ASSERT_EQ(l.lista->Count(), l.itens);
        int semTexto = 0;
        for (int i = 0; i < l.lista->Count(); ++i) semTexto += l.lista->Strings(i).isEmpty();
        EXPECT_EQ(semTexto, l.semTexto);
    }

    // Look-ups by item text: (list, text) -> dataset column, API name, type.
    struct Caso { TListaCampos* lista; const char* texto; const char* coluna; const char* api; TJSONTipoCampo tipo; };
    // Where column and API name are both empty, the item is still found by its own text and still
    // carries a JSON type.
    for (const Caso& c : {
             Caso{ListaCamposTitulo, "VALOR", "VALOR", "TituloValor", tpMoney},
             Caso{ListaCamposTitulo, "", "", "TituloCodDesconto", tpString}, // the first of the 26 without a column
             Caso{ListaCamposTitulo, "SacadoCelular", "SacadoCelular", "SacadoCelular", tpString},
             Caso{ListaCamposTitulo, "DIAS_PROTESTO", "DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
             Caso{ListaCamposImpressao, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
             Caso{ListaCamposCedente, "CedenteEmail", "", "", tpString},
             Caso{ListaCamposConta, "ContaImpressaoAtualizada", "", "", tpBoolean},
             Caso{ListaCamposConvenio, "Conta", "", "", tpInteger},
             Caso{ListaCamposConvenio, "ConvenioDensidaDeRemessa", "", "", tpInteger},
             Caso{ListaCamposConvenio, "ConvenioNossoNumeroBanco", "", "", tpBoolean},
         }) {
        SCOPED_TRACE(c.texto);
        TDeDadosParaJSON* e = c.lista->Find(QString::fromLatin1(c.texto));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->NomeColunaDataSet(), QString::fromLatin1(c.coluna));
        EXPECT_EQ(e->NomeColunaAPI(), QString::fromLatin1(c.api));
        EXPECT_EQ(e->TipoDoCampoJSON(), c.tipo);
    }
    EXPECT_EQ(ListaCamposTitulo->Strings(0), QStringLiteral("LOCAL_PAGAMENTO"));
    EXPECT_EQ(ListaCamposTitulo->Objects(57).NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
    EXPECT_EQ(ListaCamposTitulo->Find(QStringLiteral("valor")), nullptr); // exact text

    module::LibraryExit();
    // The braces copy the pointers at this moment, so the loop must come after LibraryExit; copies
    // taken earlier would still hold the old addresses.
    for (TListaCampos* l : {ListaCamposTitulo, ListaCamposImpressao, ListaCamposCedente, ListaCamposConta, ListaCamposConvenio})
        EXPECT_EQ(l, nullptr);
}
