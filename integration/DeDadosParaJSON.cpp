/*
 * Builds five in-memory lists that pair bank-slip dataset columns with API field names and a JSON
 * type. Constant tables hold the rows; CriaListasCampos turns them into heap lists through monta,
 * and LiberaListasCampos deletes the lists and sets the global pointers back to null. Two lists
 * are keyed by dataset column and three by API name, which decides the text that IndexOf and Find
 * must be given. The pointers are shared global state, so a lookup is valid only between a build
 * and the next release.
 */
#include "integration/DeDadosParaJSON.h"

namespace korva::integration {

// Each pointer is null until CriaListasCampos runs and again after LiberaListasCampos, so code
// that uses one has to run in between or test it first.
TListaCampos* ListaCamposTitulo = nullptr;
TListaCampos* ListaCamposImpressao = nullptr;
TListaCampos* ListaCamposCedente = nullptr;
TListaCampos* ListaCamposConta = nullptr;
TListaCampos* ListaCamposConvenio = nullptr;

int TListaCampos::IndexOf(const QString& texto) const
{
    // Scans from the front and compares case-sensitively. In ListaCamposTitulo the text VALOR is
    // found at position 22, while valor is not found.
    for (size_t i = 0; i < itens_.size(); ++i)
        if (itens_[i].first == texto) return int(i);
    return -1;
}

TDeDadosParaJSON* TListaCampos::Find(const QString& texto) const
{
    // The list keeps ownership of the entry. The returned pointer dangles once the list is
    // deleted, which a second CriaListasCampos also does.
    const int i = IndexOf(texto);
    return i < 0 ? nullptr : itens_[size_t(i)].second.get();
}

namespace {

struct Campo {
    const char* coluna; // dataset column ("" without a source)
    // Becomes the entry's API name in the lists keyed by column, but the item text in the lists
    // keyed by API name.
    const char* api;
    TJSONTipoCampo tipo;
};

// Title and payer fields: the item text is the dataset column.
const Campo camposTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
};

// The lists keyed by API name: empty dataset column and empty API name.
const Campo camposCedente[] = {
    {"", "CedenteRazaoSocial", tpString}, {"", "CedenteNomeFantasia", tpString},
    {"", "CedenteCPFCNPJ", tpString}, {"", "CedenteEnderecoLogradouro", tpString},
    {"", "CedenteEnderecoNumero", tpString}, {"", "CedenteEnderecoComplemento", tpString},
    {"", "CedenteEnderecoBairro", tpString}, {"", "CedenteEnderecoCEP", tpString},
    {"", "CedenteEnderecoCidadeIBGE", tpString}, {"", "CedenteTelefone", tpString},
    {"", "CedenteEmail", tpString},
};

// Row order becomes item order, and Strings and Objects take positions, so inserting a row shifts
// the later ones. ContaAgencia is position 1 here.
const Campo camposConta[] = {
    {"", "ContaCodigoBanco", tpString}, {"", "ContaAgencia", tpString},
    {"", "ContaAgenciaDV", tpString}, {"", "ContaNumero", tpString},
    {"", "ContaNumeroDV", tpString}, {"", "ContaTipo", tpString},
    {"", "ContaCodigoBeneficiario", tpString}, {"", "ContaCodigoEmpresa", tpString},
    {"", "ContaValidacaoAtiva", tpBoolean}, {"", "ContaImpressaoAtualizada", tpBoolean},
};

const Campo camposConvenio[] = {
    {"", "ConvenioNumero", tpString}, {"", "ConvenioDescricao", tpString},
    {"", "ConvenioCarteira", tpString}, {"", "ConvenioEspecie", tpString},
    {"", "ConvenioPadraoCNAB", tpString}, {"", "ConvenioReiniciarDiariamente", tpBoolean},
    {"", "ConvenioNumeroRemessa", tpString}, {"", "ConvenioUtilizaVan", tpBoolean},
    {"", "Conta", tpInteger}, {"", "ConvenioDensidaDeRemessa", tpInteger},
    {"", "ConvenioApiId", tpString}, {"", "ConvenioApiKey", tpString},
    {"", "ConvenioApiSecret", tpString}, {"", "ConvenioEstacao", tpString},
    {"", "ConvenioNossoNumeroBanco", tpBoolean},
};

// N is deduced from the array, so a row can be added to a table without updating a count. The
// caller owns the returned list.
template <size_t N>
TListaCampos* monta(const Campo (&campos)[N], bool chaveApi)
{
    auto* lista = new TListaCampos;
    for (const Campo& c : campos) {
        const QString coluna = QString::fromLatin1(c.coluna), api = QString::fromLatin1(c.api);
        // With chaveApi the item text is the API name and the entry's own API name stays empty.
        // Without it the text is the column: the VALOR row gives text VALOR and an entry with API
        // name TituloValor and type tpMoney.
        if (chaveApi)
            lista->Add(api, std::make_unique<TDeDadosParaJSON>(coluna, QString(), c.tipo));
        else
            lista->Add(coluna, std::make_unique<TDeDadosParaJSON>(coluna, api, c.tipo));
    }
    return lista;
}

// Takes the pointer by reference so the global itself becomes null. Deleting null does nothing in
// C++, so a release may be repeated.
void libera(TListaCampos*& lista)
{
    delete lista;
    lista = nullptr;
}

} // namespace

void CriaListasCampos()
{
    // Frees earlier lists first, otherwise a second call would overwrite the five pointers and
    // leak what they held.
    LiberaListasCampos();
    static const Campo impressao[] = {{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}};
    ListaCamposTitulo = monta(camposTitulo, false);
    ListaCamposImpressao = monta(impressao, false);
    ListaCamposCedente = monta(camposCedente, true);
    ListaCamposConta = monta(camposConta, true);
    ListaCamposConvenio = monta(camposConvenio, true);
}

void LiberaListasCampos()
{
    libera(ListaCamposTitulo);
    libera(ListaCamposImpressao);
    libera(ListaCamposCedente);
    libera(ListaCamposConta);
    libera(ListaCamposConvenio);
}

} // namespace korva::integration
