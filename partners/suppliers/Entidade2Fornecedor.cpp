/*
 * Edits the supplier role of one partner: a single row of KORVA_MAT.FORNECEDOR found by
 * ID_ENTIDADE, with lists that hang on its CODIGO_FORNECEDOR. The column lists at the top build
 * the SELECT, INSERT and UPDATE that the constructor hands to Declara, and field events keep
 * dependent controls in step while the user types. A post runs validaAntesDeGravar, which refuses
 * by message and Abort and turns typed codes into stored ids. Actions that add child rows call
 * SalvaAntes first, since a child needs the supplier's code, and abreListas then reloads the
 * lists. Two small dialogs at the end edit an occurrence and a family/group pair.
 */
#include "partners/suppliers/Entidade2Fornecedor.h"

#include "partners/registry/ContaContabilPapel.h"
#include "framework/Rotinas.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include "platform/ui/GridColumns.h"

#include <QApplication>
#include <algorithm>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// These pointers name the instance opened last: a constructor stores itself here, and the
// destructor resets the pointer only if it still names that instance, so an older form closing
// late does not wipe a newer one.
TF_Entidade2_Fornecedor* F_Entidade2_Fornecedor = nullptr;
TF_Entidade2_Fornecedor_Ocorrencia* F_Entidade2_Fornecedor_Ocorrencia = nullptr;
TF_Entidade2_Fornecedor_Grupo* F_Entidade2_Fornecedor_Grupo = nullptr;

namespace {

// A comment placed in the SQL text of this form's statements, so it changes nothing in their
// result; the group dialog uses a tag of its own.
const QString kTag = u"/*PRG # 4371*/"_s;

// A model's search: the global search under its own caption (put back afterwards), the code from column 1.
QVariant pesquisaModelo(const QString& titulo, const QString& sql)
{
    TF_PesquisaGlobal* p = F_PesquisaGlobal;
    // The destructor puts the old caption back on every way out, an exception from the search
    // included; the search form is shared, so a caption left behind would show up in the next
    // search of another screen.
    struct Volta {
        TF_PesquisaGlobal* p;
        QString caption;
        ~Volta() { p->SetCaption(caption); }
    } volta{p, p->Caption()};
    p->SetCaption(titulo);
    return PesquisaCodigo(sql, true, 1);
}

// Each column here has its partner member in the `.identidade` list of the form's Declara call.
// The same list feeds the SELECT, the INSERT and the UPDATE, so a column added here without its
// pair there would be written but never filled from the partner.
const QStringList kIdentidade = {u"TIPO_PESSOA"_s, u"CGC"_s, u"INSCRICAO_ESTADUAL"_s, u"RAZAO_SOCIAL"_s,
                                 u"NOME_FANTASIA"_s, u"CEP"_s, u"ENDERECO"_s, u"NUMERO"_s, u"BAIRRO"_s, u"CIDADE"_s,
                                 u"UF"_s, u"CAIXA_POSTAL"_s, u"E_MAIL"_s, u"FONE"_s, u"FAX"_s};

// The columns the form writes besides the identity.
const QStringList kColunas = {
    u"NOME_VENDEDOR"_s, u"CGC_MATRIZ"_s, u"CODIGO_BANCO"_s, u"CODIGO_AGENCIA"_s, u"DIGITO_AGENCIA"_s,
    u"CONTA_CORRENTE_FORNECEDOR"_s, u"DIGITO_CONTA_CORRENTE"_s, u"TIPO_CONTA"_s, u"FORMA_LANCAMENTO"_s, u"TIPO_CHAVE"_s,
    u"CHAVE_PIX"_s, u"FORMA_ENVIO_COTACAO"_s, u"ID_LAYOUT_ORDEM_COMPRA"_s, u"ID_TIPO_FORNECEDOR"_s,
    u"TIPO_FORNECEDOR"_s, u"SITUACAO"_s, u"ORGAO_EMISSOR_RG"_s, u"NUMERO_INSCRICAO_INSS"_s, u"CBO"_s,
    u"SUJEITO_PRAZO_FIXO_VECTO"_s, u"ORGAO_SANITARIO"_s, u"SIF"_s, u"FORMA_RECEPCAO_PROD_MAT"_s,
    u"ID_LAYOUT_ARQUIVO_EXP_REC"_s, u"ID_LAYOUT_ETIQUETA_TERCEIROS"_s, u"FORMA_CALCULO_DIFAL"_s,
    u"SUJEITO_RETENCAO_IVA"_s, u"LIMINAR_EXCLUIR_ICMS_BASE_PIS"_s, u"PREVIDENCIA_SOBRE_RECEITA_BRU"_s,
    u"NATUREZA_ESTABELECIMENTO"_s, u"PRECO_JUSTO"_s, u"QUALIDADE"_s, u"PONTUALIDADE"_s, u"ATENDIMENTO"_s,
    u"CHEQUE_DEVOLVIDO"_s, u"CHEQUE_ROUBADO"_s, u"PROTESTO"_s, u"ACAO_JUDICIAL"_s, u"PONTUALIDADE_PAGTOS"_s,
    u"BALANCO_ATUAL"_s, u"BALANCO_ULTIMO"_s, u"BALANCO_PENULTIMO"_s, u"CODIGO_CONTA_CONTABIL"_s, u"ID_HISTORICO"_s};

// Reception forms: code, text, and which models the form leaves in place.
struct FormaRecepcao {
    QString codigo, texto;
    // True keeps the model of that kind, false lets limpaModelos clear it. Form "0" keeps the file
    // model, "1" and "4" keep the label model, and "", "2" and "3" keep neither.
    bool arquivo, etiqueta;
};
// The order matters: the radio group on the "Recebimento" page takes its texts by position 0 to 5
// and pairs them with the values "", "0" to "4". A form inserted in the middle would shift the
// texts against the stored codes. The list is built on the first call and lives until the program
// ends, so references into it stay valid.
const std::vector<FormaRecepcao>& formasRecepcao()
{
    static const std::vector<FormaRecepcao> f = {
        {u""_s, u"Sem Regra Definida"_s, false, false},
        {u"0"_s, u"Recepcionar pela Etiqueta do Fornecedor usando dados do arquivo"_s, true, false},
        {u"1"_s, u"Recepcionar pela Etiqueta do Fornecedor usando dados do codbar"_s, false, true},
        {u"2"_s, u"Recepcionar com Etiqueta Própria e completar dados"_s, false, false},
        {u"3"_s, u"Recepcionar com Etiqueta Própria manualmente"_s, false, false},
        {u"4"_s, u"Gerar Etiquetas Automaticamente usando dados do arquivo"_s, false, true},
    };
    return f;
}
const FormaRecepcao& formaRecepcao(const QString& codigo)
{
    for (const FormaRecepcao& f : formasRecepcao())
        if (f.codigo == codigo) return f;
    // A code not in the list counts as the first entry, "Sem Regra Definida", so callers get a
    // usable entry for a null or unknown value; with it, limpaModelos clears both models.
    return formasRecepcao().front();
}

QString sqlFornecedor()
{
    QStringList casos;
    // Each coded form becomes one branch, such as WHEN '3' THEN 'Recepcionar com Etiqueta Própria
    // manualmente'. The empty code is skipped because the ELSE of the CASE gives the same text.
    // The texts go between quotes as they are, so none may hold an apostrophe.
    for (const FormaRecepcao& f : formasRecepcao())
        if (!f.codigo.isEmpty()) casos << u"WHEN '%1' THEN '%2'"_s.arg(f.codigo, f.texto);
    QStringList cols;
    for (const QString& c : kIdentidade) cols << u"F."_s + c;
    // ORGAO_SANITARIO stays out of the plain columns since the statement computes it under the
    // same name; listing it twice would give two result columns called ORGAO_SANITARIO.
    for (const QString& c : kColunas)
        if (c != u"ORGAO_SANITARIO"_s) cols << u"F."_s + c;
    // A raw-material supplier ('P') with an inspection number but a null sanitary body is read as
    // 'SIF': TIPO_FORNECEDOR 'P', SIF '1234' and a null body load as body 'SIF', which then passes
    // the check of validaAntesDeGravar. The joins are LEFT joins, so a supplier without account,
    // history, bank or models still comes back. The three texts are put in by one arg call, which
    // does not search the inserted text for further place marks.
    return u"SELECT %1 F.CODIGO_FORNECEDOR, F.ID_ENTIDADE, %2, F.INDICE_DESEMPENHO,\n"
           "       CASE WHEN TRIM(F.ORGAO_SANITARIO) IS NULL AND F.TIPO_FORNECEDOR = 'P' AND TRIM(F.SIF) IS NOT NULL\n"
           "            THEN 'SIF' ELSE F.ORGAO_SANITARIO END ORGAO_SANITARIO,\n"
           "       C.CONTA, C.DESCRICAO DESCRICAO_CONTA, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO,\n"
           "       L.DESCRICAO LAYOUT_ORDEM_COMPRA, T.CODIGO_TIPO_FORNECEDOR, T.DESCRICAO, B.NOME DESCRICAO_BANCO,\n"
           "       LA.DESCRICAO DESCRICAO_MODELO_ARQUIVO, LE.DESCRICAO DESCRICAO_MODELO_ETIQUETA,\n"
           "       CASE F.FORMA_RECEPCAO_PROD_MAT %3 ELSE 'Sem Regra Definida' END DESC_FORMA_RECEPCAO_PROD_MAT\n"
           "  FROM KORVA_MAT.FORNECEDOR F\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = F.CODIGO_CONTA_CONTABIL\n"
           "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = F.ID_HISTORICO\n"
           "  LEFT JOIN KORVA_MAT.LAYOUT_ORDEM_COMPRA L ON L.ID_LAYOUT_ORDEM_COMPRA = F.ID_LAYOUT_ORDEM_COMPRA\n"
           "  LEFT JOIN KORVA_MAT.TIPO_FORNECEDOR T ON T.ID_TIPO_FORNECEDOR = F.ID_TIPO_FORNECEDOR\n"
           "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = F.CODIGO_BANCO\n"
           "  LEFT JOIN KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC LA ON LA.ID_LAYOUT_ARQUIVO_EXP_REC = F.ID_LAYOUT_ARQUIVO_EXP_REC\n"
           "  LEFT JOIN KORVA_VEN.LAYOUT_ETIQUETA_TERCEIROS LE\n"
           "         ON LE.ID_LAYOUT_ETIQUETA_TERCEIROS = F.ID_LAYOUT_ETIQUETA_TERCEIROS\n"
           " WHERE F.ID_ENTIDADE = :ID_ENTIDADE"_s.arg(kTag, cols.join(u", "_s), casos.join(u" "_s));
}

QString sqlInsere()
{
    // Columns are bound to parameters of their own name, except FORMA_CALCULO_DIFAL: a null there
    // is inserted as 'U', the value novaLinha also gives. The code and the partner's id are added
    // in front because they are written on insert and are in neither column list.
    return SqlInserePapel(kTag, u"KORVA_MAT.FORNECEDOR"_s, QStringList{u"CODIGO_FORNECEDOR"_s, u"ID_ENTIDADE"_s} + kIdentidade + kColunas,
                          [](const QString& c) { return c == u"FORMA_CALCULO_DIFAL"_s ? u"COALESCE(:FORMA_CALCULO_DIFAL, 'U')"_s : u":"_s + c; });
}

// CODIGO_FORNECEDOR is not among the columns handed over, so an update leaves the supplier's code
// alone; the lists below are tied to the supplier by that code. The row is found by ID_ENTIDADE.
QString sqlAltera() { return SqlAlteraPapel(kTag, u"KORVA_MAT.FORNECEDOR"_s, kIdentidade + kColunas, u"ID_ENTIDADE"_s); }

// Reads a field without outer blanks, so a value made of spaces counts as empty in the checks that
// use it.
QString texto(db::DataSet& q, const char* c) { return Campo(q, c).AsString().trimmed(); }

// An error dialog, the page of the control brought to front and the control
// focused; the post stops.
[[noreturn]] void recusa(ui::PageControl* paginas, QWidget* foco, const QString& mensagem)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    // Either pointer may be null; then the message alone is shown. The message comes before the
    // focus change, so the user closes the dialog and lands on the field it spoke of.
    if (foco && paginas) paginas->FocusControl(foco);
    // Abort is the silent stop: SalvaAntes and B_GravaClick catch it and show nothing more,
    // because the message has already been seen. As this function never returns, callers may go on
    // as if their condition held.
    throw platform::Abort();
}

// A number typed as text (0 when it is not one).
qint64 numero(const QString& s)
{
    bool ok = false;
    const qint64 n = s.trimmed().toLongLong(&ok);
    // " 42 " gives 42; "", "12a" and a number too large for 64 bits give 0. The account searches
    // rely on this: a text that is no number is looked up as account 0.
    return ok ? n : 0;
}

// A list's "Pesquisa": the column chosen (typed keys ignored) and the text;
// a code column takes digits only. Each change of a non-empty text moves to
// the first row whose column begins with it, case aside; no match, no move.
struct ColunaPesquisa {
    QString titulo, campo;
    // True restricts the search box to digits while this column is chosen.
    bool codigo;
};
QHBoxLayout* PesquisaLista(QWidget* pai, db::Query& q, const QString& sufixo, const std::vector<ColunaPesquisa>& colunas,
                           ui::ComboBox*& coluna, ui::Edit*& texto)
{
    // The layout has no parent yet and belongs to whoever adds it to a page. The two controls are
    // handed back through the reference parameters, and `q` is kept by reference in the text
    // handler, so the query must live as long as the search box; here both belong to the form.
    auto* h = new QHBoxLayout;
    coluna = new ui::ComboBox(pai);
    coluna->setObjectName(u"cbPesquisa"_s + sufixo);
    QStringList titulos;
    for (const ColunaPesquisa& c : colunas) titulos << c.titulo;
    coluna->SetItems(titulos);
    coluna->IgnoreTypedKeys = true;
    coluna->SetItemIndex(0);
    texto = new ui::Edit(pai);
    texto->setObjectName(u"edtPesquisa"_s + sufixo);
    h->addWidget(new ui::Label(u"Pesquisa"_s, pai));
    h->addWidget(coluna);
    h->addWidget(texto, 1);
    // The column list is captured by copy because the callers pass a temporary; a reference to it
    // would dangle once the constructor goes on. Each handler below holds its own copy, and the
    // returned reference points into that copy. With nothing selected the index is -1, which the
    // clamp turns into the first column.
    auto escolhida = [coluna, colunas]() -> const ColunaPesquisa& {
        return colunas[size_t(std::clamp(coluna->ItemIndex(), 0, int(colunas.size()) - 1))];
    };
    texto->OnKeyDown = [escolhida](QObject*, int& key) {
        // Setting the key to 0 drops it. Only codes from 0x20 to 0xff are tested: Qt gives
        // Backspace, the arrows and similar keys codes above 0xff, so editing and moving still
        // work in a digits-only search.
        if (escolhida().codigo && key >= 0x20 && key <= 0xff && !(key >= Qt::Key_0 && key <= Qt::Key_9)) key = 0;
    };
    texto->OnChange = [&q, texto, escolhida](QObject*) {
        const QString t = texto->text();
        // Emptying the box leaves the list where it is, and a closed query is not searched, which
        // matters because the box exists before abreListas opens the lists.
        if (t.isEmpty() || !q.Active()) return;
        q.Locate(escolhida().campo, t, db::loCaseInsensitive | db::loPartialKey);
    };
    return h;
}

// The text ends inside its WHERE, so that a caller can append " AND ..." and an ORDER BY. The
// order is given by position: 3 is the classification, 1 the account number. Only active accounts
// without children that are linked in CONTA_CONTABIL_FORNECEDOR come back, and the quoted aliases
// are also the field names used to read the result.
const QString kContasFornecedor =
    u"SELECT DISTINCT C.CONTA \"Conta\", C.DESCRICAO \"Descrição\", C.CLASSIFICACAO \"Classificação\"\n"
     "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
     "  JOIN KORVA_FIS.CONTA_CONTABIL_FORNECEDOR CF ON CF.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
     " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND C.ATIVA = 1"_s;

} // namespace

// ---- the form ---------------------------------------------------------------------

TF_Entidade2_Fornecedor::TF_Entidade2_Fornecedor(QWidget* owner)
    : TF_Entidade2_Papel(owner, 3), DS_Bloqueio(&Q_Bloqueio), DS_Ocorrencia(&Q_Ocorrencia), DS_Grupos(&Q_Grupos),
      DS_Materiais(&Q_Materiais), DS_Armazem(&Q_Armazem), DS_ContasBancarias(&Q_ContasBancarias), DS_ContaEmpresa(&Q_ContaEmpresa),
      DS_ContaCategoria(&Q_ContaCategoria)
{
    setObjectName(u"F_Entidade2_Fornecedor"_s);
    SetCaption(u"Fornecedor"_s);
    F_Entidade2_Fornecedor = this;
    using E = TEntidade;
    // The base class receives the statements and the pairs of column and TEntidade member from
    // which the identity columns are filled. The DELETE uses the OLD_ value of the key, that is
    // the value the row was read with.
    Declara({.sql = sqlFornecedor(), .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s,
             .identidade = {{u"TIPO_PESSOA"_s, &E::TipoPessoa}, {u"CGC"_s, &E::CGC}, {u"INSCRICAO_ESTADUAL"_s, &E::IE},
                            {u"RAZAO_SOCIAL"_s, &E::Nome}, {u"NOME_FANTASIA"_s, &E::Fantasia}, {u"CEP"_s, &E::CEP},
                            {u"ENDERECO"_s, &E::Endereco}, {u"NUMERO"_s, &E::Numero}, {u"BAIRRO"_s, &E::Bairro},
                            {u"CIDADE"_s, &E::Cidade}, {u"UF"_s, &E::UF}, {u"CAIXA_POSTAL"_s, &E::CaixaPostal},
                            {u"E_MAIL"_s, &E::EMail}, {u"FONE"_s, &E::Fone}, {u"FAX"_s, &E::FAX}},
             .novaLinha = [](db::DataSet& q, const E& e) {
                 // A new supplier takes the partner's own code as its code, unless the row already
                 // has one.
                 if (Campo(q, "CODIGO_FORNECEDOR").IsNull()) Campo(q, "CODIGO_FORNECEDOR").SetAsInteger(e.CodigoEntidade);
             }});
    Q_Papel.OnNewRecord = [this](db::DataSet&) { novaLinha(); };
    // The checks hang on the post itself, so a save by the button and a save forced by SalvaAntes
    // go through the same rules, and an Abort thrown there keeps the row from being written.
    Q_Papel.BeforePost = [this](db::DataSet&) { validaAntesDeGravar(); };
    // Opening makes the fields anew, so formats and change handlers are set after each opening;
    // set once in the constructor they would be lost on the next one. The handlers reach controls
    // built further down, so no field may change before the constructor is through.
    Q_Papel.AfterOpen = [this](db::DataSet& q) {
        for (const char* c : {"PRECO_JUSTO", "QUALIDADE", "PONTUALIDADE", "ATENDIMENTO"}) Campo(q, c).DisplayFormat = u"##0.00"_s;
        Campo(q, "TIPO_FORNECEDOR").OnChange = [this](db::Field&) { tipoFornecedorMudou(); };
        Campo(q, "TIPO_CHAVE").OnChange = [this](db::Field&) { tipoChaveMudou(); };
        Campo(q, "FORMA_RECEPCAO_PROD_MAT").OnChange = [this](db::Field&) { formaRecepcaoMudou(); };
        Campo(q, "CODIGO_BANCO").OnChange = [this](db::Field& f) {
            // The name belongs to a join and is not read again while the row is edited, so it is
            // looked up here. An emptied bank code empties the name too instead of leaving that of
            // the previous bank.
            Campo(Q_Papel, "DESCRICAO_BANCO").SetValue(
                framework::Vazio(f.Value()) ? QVariant() : RetornaCampo(u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s, {}, f.Value()));
            // The agency can be typed only once the bank code has led to a name: an unknown or
            // empty bank switches the control off.
            if (auto* ag = Pagamento->controle(u"edtAgencia"_s)) Habilita(ag, !Campo(Q_Papel, "DESCRICAO_BANCO").AsString().isEmpty());
        };
    };

    B_Bloqueio = AddButton(u"B_Bloqueio"_s, u"&Bloquear Compra"_s, u"Bloqueia ou desbloqueia as compras do fornecedor"_s, u"cadeado"_s);
    connect(B_Bloqueio, &QAbstractButton::clicked, this, [this] { B_BloqueioClick(); });

    PageControl1 = CriaPaginas();
    TS_Informacoes = PageControl1->AddSheet(u"TS_Informacoes"_s, u"Informações"_s);
    TS_Fornecimento = PageControl1->AddSheet(u"TS_Fornecimento"_s, u"Fornecimento"_s);
    TS_Recebimento = PageControl1->AddSheet(u"TS_Recebimento"_s, u"Recebimento"_s);
    TS_Fiscal = PageControl1->AddSheet(u"TS_Fiscal"_s, u"Fiscal"_s);
    TS_Indices = PageControl1->AddSheet(u"TS_Indices"_s, u"Índices de desempenho"_s);
    TS_Contabilidade = PageControl1->AddSheet(u"TS_Contabilidade"_s, u"Contabilidade"_s);
    TS_Bloqueio = PageControl1->AddSheet(u"TS_Bloqueio"_s, u"Histórico de bloqueio"_s);
    TS_Ocorrencia = PageControl1->AddSheet(u"TS_Ocorrencia"_s, u"Ocorrência"_s);

    auto* ds = &DS_Papel;
    // Read before the pages are built, because the field of the head office's CNPJ takes the mask
    // by value when it is created.
    MASK_CNPJ = ParametroSistema(u"MASCARA_CNPJ"_s).toString();
    // Informações
    // Each page: its field rows on top, the rest of the page empty.
    auto pagina = [](ui::TabSheet* folha, QVBoxLayout*& v) {
        // The page's layout goes back to the caller through `v`, so that more can be put under the
        // field rows (the payment box, for one) before a final stretch pushes everything to the
        // top.
        v = new QVBoxLayout(folha);
        auto* w = new QWidget(folha);
        v->addWidget(w);
        return w;
    };
    QVBoxLayout* info;
    // "Tipo" shows CODIGO_TIPO_FORNECEDOR, the code the user knows, while the row stores
    // ID_TIPO_FORNECEDOR; validaAntesDeGravar turns one into the other. The purchase order layout
    // has no such second code: its id is typed and stored directly. In the choice fields `itens`
    // and `valores` run in parallel, so "Matéria-Prima" stores "P".
    Informacoes = std::make_unique<LinhasCampos>(pagina(TS_Informacoes, info), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Vendedor"_s, .campo = u"NOME_VENDEDOR"_s, .nome = u"edtVendedor"_s, .tamanho = 30, .caixa = Caixa::Maiusculas},
        {.rotulo = u"CNPJ da Matriz"_s, .campo = u"CGC_MATRIZ"_s, .nome = u"edtCnpjMatriz"_s, .largura = 160, .caixa = Caixa::Maiusculas,
         .mascara = MASK_CNPJ, .mesmaLinha = true},
        {.rotulo = u"Tipo"_s, .campo = u"CODIGO_TIPO_FORNECEDOR"_s, .tipo = TipoCampo::Codigo, .nome = u"edtTipo"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_TIPO_FORNECEDOR \"Código\" FROM KORVA_MAT.TIPO_FORNECEDOR"
                                " WHERE UPPER(DESCRICAO) LIKE :WORDSEARCH"_s,
                    .tabela = u"KORVA_MAT.TIPO_FORNECEDOR"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_TIPO_FORNECEDOR"_s}},
        {.rotulo = u"Tipo Fornecedor"_s, .campo = u"TIPO_FORNECEDOR"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoFornecedor"_s,
         .itens = {u"Material"_s, u"Matéria-Prima"_s}, .valores = {u"M"_s, u"P"_s}, .colunas = 2},
        {.rotulo = u"Situação"_s, .campo = u"SITUACAO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgSituacao"_s, .mesmaLinha = true,
         .itens = {u"Ativo"_s, u"Inativo"_s}, .valores = {u"A"_s, u"I"_s}, .colunas = 2},
        {.rotulo = u"Layout da Ordem de Compra"_s, .campo = u"ID_LAYOUT_ORDEM_COMPRA"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtLayout"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", ID_LAYOUT_ORDEM_COMPRA \"Código\" FROM KORVA_MAT.LAYOUT_ORDEM_COMPRA"
                                " WHERE UPPER(DESCRICAO) LIKE :WORDSEARCH"_s,
                    .tabela = u"KORVA_MAT.LAYOUT_ORDEM_COMPRA"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_LAYOUT_ORDEM_COMPRA"_s}},
        {.rotulo = u"Formato Envio Cotação"_s, .campo = u"FORMA_ENVIO_COTACAO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgEnvioCotacao"_s,
         .itens = {u"Impresso"_s, u"E-mail"_s, u"Web"_s}, .valores = {u"F"_s, u"M"_s, u"W"_s}, .colunas = 3},
        {.rotulo = u"Orgão Emissor RG"_s, .campo = u"ORGAO_EMISSOR_RG"_s, .nome = u"edtOrgaoEmissor"_s, .largura = 120,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Número Inscrição INSS"_s, .campo = u"NUMERO_INSCRICAO_INSS"_s, .nome = u"edtInss"_s, .largura = 140,
         .mascara = u"999.99999.99-9;0;_"_s, .mesmaLinha = true},
        {.rotulo = u"CBO"_s, .campo = u"CBO"_s, .nome = u"edtCbo"_s, .largura = 90, .mascara = u"9999-99;0;_"_s},
        {.rotulo = u"Sujeito a Prazos Fixos para Vencimentos"_s, .campo = u"SUJEITO_PRAZO_FIXO_VECTO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbPrazoFixo"_s, .valores = {u"1"_s, u"0"_s}},
    });
    if (auto* c = Informacoes->controle(u"cbPrazoFixo"_s))
        c->setToolTip(u"Os vencimentos dos títulos gerados através de Nota Entrada serão ajustados conforme prazo fixo estabelecido"_s);

    auto* grupoPagamento = new ui::GroupBox(u"Dados de Pagamento"_s, TS_Informacoes);
    info->addWidget(grupoPagamento);
    // A second set of rows with its own controls: the bank, agency, account and Pix fields are
    // found through Pagamento and not through Informacoes, although both sit on the same page.
    Pagamento = std::make_unique<LinhasCampos>(grupoPagamento, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Forma de Pagamento"_s, .campo = u"FORMA_LANCAMENTO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgFormaPagamento"_s,
         .itens = {u"Depósito"_s, u"Boleto Bancário"_s, u"PIX"_s}, .valores = {u"D"_s, u"B"_s, u"P"_s}, .colunas = 3},
        {.rotulo = u"Banco"_s, .campo = u"CODIGO_BANCO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtBanco"_s, .largura = 60, .tamanho = 3,
         .codigo = {.pesquisa = u"SELECT NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO WHERE UPPER(NOME) LIKE :WORDSEARCH"_s,
                    .tabela = u"KORVA_FIN.BANCO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_BANCO"_s}},
        {.rotulo = u"Agência"_s, .campo = u"CODIGO_AGENCIA"_s, .nome = u"edtAgencia"_s, .largura = 90, .tamanho = 10},
        {.rotulo = u"Digito"_s, .campo = u"DIGITO_AGENCIA"_s, .nome = u"edtDigitoAgencia"_s, .largura = 40, .tamanho = 10, .mesmaLinha = true},
        {.rotulo = u"Conta"_s, .campo = u"CONTA_CORRENTE_FORNECEDOR"_s, .nome = u"edtConta"_s, .largura = 120, .tamanho = 20},
        {.rotulo = u"Digito"_s, .campo = u"DIGITO_CONTA_CORRENTE"_s, .nome = u"edtDigitoConta"_s, .largura = 40, .tamanho = 10,
         .mesmaLinha = true},
        {.rotulo = u"Tipo de Conta"_s, .campo = u"TIPO_CONTA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoConta"_s,
         .itens = {u"Conta Corrente"_s, u"Conta Poupança"_s}, .valores = {u"1"_s, u"2"_s}, .colunas = 2},
        {.rotulo = u"Tipo Chave Pix"_s, .campo = u"TIPO_CHAVE"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoChave"_s,
         .itens = {u"Telefone"_s, u"E-mail"_s, u"CPF/CNPJ"_s, u"Chave Aleatória"_s}, .valores = {u"01"_s, u"02"_s, u"03"_s, u"04"_s},
         .colunas = 4},
        {.rotulo = u"Chave Pix"_s, .campo = u"CHAVE_PIX"_s, .nome = u"edtChavePix"_s},
    });
    // Agência follows the bank name (see CODIGO_BANCO's change above).
    edtChavePix = Pagamento->get<ui::DBEdit>("edtChavePix");
    // The filter sees a key before the edit does, which lets eventFilter swallow characters the
    // chosen key type does not take.
    edtChavePix->installEventFilter(this);
    // Checks the shape of the key when the field is left. An empty key passes here; whether one is
    // required depends on the payment form and is decided at the post.
    edtChavePix->OnExit = [this](QObject*) {
        if (!VerificaChavePix()) throw platform::Abort();
    };
    info->addStretch(1);

    // Fornecimento
    Q_Grupos.SQL().SetText(kTag + u" SELECT GF.CODIGO_FORNECEDOR, GF.CODIGO_FAMILIA, F.NOME NOME_FAMILIA, GF.CODIGO_GRUPO,"
                                  " G.NOME NOME_GRUPO\n"
                                  "  FROM KORVA_MAT.GRUPO_FORNECEDOR GF\n"
                                  "  LEFT JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = GF.CODIGO_FAMILIA\n"
                                  "  LEFT JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = GF.CODIGO_FAMILIA AND G.CODIGO_GRUPO = GF.CODIGO_GRUPO\n"
                                  " WHERE GF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR ORDER BY GF.CODIGO_FAMILIA, GF.CODIGO_GRUPO"_s);
    // The list shows the materials of one supplier in one family and group. abreMateriais supplies
    // the three parameters from the current row of Q_Grupos, so the query is not opened directly.
    Q_Materiais.SQL().SetText(kTag + u" SELECT V.CODIGO_MATERIAL, V.NOME_MATERIAL, V.CODIGO_MATERIAL_FORNECEDOR, V.DESCRICAO,"
                                     " V.CODIGO_UNIDADE_MEDIDA, V.SEQUENCIAL_MATERIAL_FORNECEDOR\n"
                                     "  FROM KORVA_MAT.V_MATERIAL_FORNECEDOR V\n"
                                     " WHERE V.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND V.CODIGO_FAMILIA_MATERIAL = :CODIGO_FAMILIA\n"
                                     "   AND V.CODIGO_GRUPO_MATERIAL = :CODIGO_GRUPO ORDER BY V.CODIGO_MATERIAL"_s);
    // Makes the materials follow the group under the cursor. The destructor takes this handler
    // away before it closes the queries.
    Q_Grupos.AfterScroll = [this](db::DataSet&) { abreMateriais(); };
    {
        auto* v = new QVBoxLayout(TS_Fornecimento);
        v->addLayout(PesquisaLista(TS_Fornecimento, Q_Grupos, u"Grupo"_s,
                                   {{u"Código Família"_s, u"CODIGO_FAMILIA"_s, true},
                                    {u"Descrição Família"_s, u"NOME_FAMILIA"_s, false},
                                    {u"Código Grupo"_s, u"CODIGO_GRUPO"_s, true},
                                    {u"Descrição Grupo"_s, u"NOME_GRUPO"_s, false}},
                                   cbPesquisaGrupo, edtPesquisaGrupo));
        auto* g = new QHBoxLayout;
        v->addLayout(g, 1);
        GridGrupos = new ui::DBGrid(TS_Fornecimento);
        GridGrupos->setObjectName(u"GridGrupos"_s);
        GridGrupos->SetDataSource(&DS_Grupos);
        GridGrupos->SetReadOnly(true);
        ui::GridColumn nomeGrupo{u"NOME_GRUPO"_s, u"Nome"_s, 220};
        nomeGrupo.Stretch = true;
        GridGrupos->SetColumns({{u"CODIGO_FAMILIA"_s, u"Família"_s, 70}, {u"NOME_FAMILIA"_s, u"Nome"_s, 200},
                                {u"CODIGO_GRUPO"_s, u"Grupo"_s, 70}, nomeGrupo});
        GridGrupos->OnTitleClick = [](ui::DBGrid& grade, int coluna) { AlternaOrdenacaoGrid(grade, coluna); };
        g->addWidget(GridGrupos, 1);
        auto* bg = new QVBoxLayout;
        g->addLayout(bg);
        B_AdicionaGrupo = Botao(TS_Fornecimento, u"B_AdicionaGrupo"_s, u"&Adiciona"_s);
        B_ModificaGrupo = Botao(TS_Fornecimento, u"B_ModificaGrupo"_s, u"&Modifica"_s);
        B_ExcluiGrupo = Botao(TS_Fornecimento, u"B_ExcluiGrupo"_s, u"&Exclui"_s);
        B_AdicionaTodos = Botao(TS_Fornecimento, u"B_AdicionaTodos"_s, u"Adicionar &Todos"_s);
        for (auto* b : {B_AdicionaGrupo, B_ModificaGrupo, B_ExcluiGrupo, B_AdicionaTodos}) bg->addWidget(b);
        bg->addStretch(1);
        v->addLayout(PesquisaLista(TS_Fornecimento, Q_Materiais, u"Material"_s,
                                   {{u"Código Material"_s, u"CODIGO_MATERIAL"_s, true},
                                    {u"Descrição Material"_s, u"NOME_MATERIAL"_s, false}},
                                   cbPesquisaMaterial, edtPesquisaMaterial));
        auto* m = new QHBoxLayout;
        v->addLayout(m, 1);
        GridMateriais = new ui::DBGrid(TS_Fornecimento);
        GridMateriais->setObjectName(u"GridMateriais"_s);
        GridMateriais->SetDataSource(&DS_Materiais);
        GridMateriais->SetReadOnly(true);
        ui::GridColumn descricao{u"DESCRICAO"_s, u"Descrição Material Fornecedor"_s, 220};
        descricao.Stretch = true;
        GridMateriais->SetColumns({{u"CODIGO_MATERIAL"_s, u"Material"_s, 70}, {u"NOME_MATERIAL"_s, u"Descrição Material"_s, 240},
                                   {u"CODIGO_MATERIAL_FORNECEDOR"_s, u"Fabricante"_s, 100}, descricao,
                                   {u"CODIGO_UNIDADE_MEDIDA"_s, u"Und."_s, 50}});
        GridMateriais->OnTitleClick = [](ui::DBGrid& grade, int coluna) { AlternaOrdenacaoGrid(grade, coluna); };
        // ExcluiMaterialClick deletes the rows marked here, so without multiple selection several
        // materials could not be removed in one go.
        ui::SetMultiSelect(*GridMateriais, true);
        m->addWidget(GridMateriais, 1);
        auto* bm = new QVBoxLayout;
        m->addLayout(bm);
        B_AdicionaMaterial = Botao(TS_Fornecimento, u"B_AdicionaMaterial"_s, u"Adiciona"_s);
        B_ModificaMaterial = Botao(TS_Fornecimento, u"B_ModificaMaterial"_s, u"Modifica"_s);
        B_ExcluiMaterial = Botao(TS_Fornecimento, u"B_ExcluiMaterial"_s, u"Exclui"_s);
        for (auto* b : {B_AdicionaMaterial, B_ModificaMaterial, B_ExcluiMaterial}) bm->addWidget(b);
        bm->addStretch(1);
        connect(B_AdicionaGrupo, &QAbstractButton::clicked, this, [this] { AdicionaGrupoClick(); });
        connect(B_ModificaGrupo, &QAbstractButton::clicked, this, [this] { ModificaGrupoClick(); });
        connect(B_ExcluiGrupo, &QAbstractButton::clicked, this, [this] { ExcluiGrupoClick(); });
        connect(B_AdicionaMaterial, &QAbstractButton::clicked, this, [this] { AdicionaMaterialClick(); });
        connect(B_ExcluiMaterial, &QAbstractButton::clicked, this, [this] { ExcluiMaterialClick(); });
        connect(B_AdicionaTodos, &QAbstractButton::clicked, this, [this] { AdicionaTodosClick(); });
        connect(B_ModificaMaterial, &QAbstractButton::clicked, this, [this] { ModificaMaterialClick(); });
        // A double click obeys the button's state: with the button disabled, because the list is
        // empty or the hub is not active, it does nothing. The materials grid below works alike.
        GridGrupos->OnDblClick = [this](QObject*) {
            if (B_ModificaGrupo->isEnabled()) ModificaGrupoClick();
        };
        GridMateriais->OnDblClick = [this](QObject*) {
            if (B_ModificaMaterial->isEnabled()) ModificaMaterialClick();
        };
    }

    // Recebimento
    QVBoxLayout* rec;
    // The texts and the values of the reception form are matched by position, and both must follow
    // the order of formasRecepcao(). Each model field has its own search and a check on leaving,
    // since a code may also be typed without passing through the search.
    Recebimento = std::make_unique<LinhasCampos>(pagina(TS_Recebimento, rec), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Órgão Sanitário"_s, .campo = u"ORGAO_SANITARIO"_s, .tipo = TipoCampo::Lista, .nome = u"cbOrgaoSanitario"_s,
         .largura = 120},
        {.rotulo = u"SIF"_s, .campo = u"SIF"_s, .nome = u"edtSif"_s, .largura = 90, .tamanho = 6, .mesmaLinha = true},
        {.rotulo = u"Forma Recepção Produtos/Materiais"_s, .campo = u"FORMA_RECEPCAO_PROD_MAT"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"rgFormaRecepcao"_s,
         .itens = {formasRecepcao()[0].texto, formasRecepcao()[1].texto, formasRecepcao()[2].texto, formasRecepcao()[3].texto,
                   formasRecepcao()[4].texto, formasRecepcao()[5].texto},
         .valores = {u""_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {.rotulo = u"Modelo Arquivo"_s, .campo = u"ID_LAYOUT_ARQUIVO_EXP_REC"_s, .tipo = TipoCampo::Codigo, .nome = u"edtModeloArquivo"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_LAYOUT_ARQUIVO_EXP_REC"_s,
                    .pesquisar = [] {
                        // The search offers active models marked for reception only.
                        // verificaModelo repeats both tests for a typed code, with a message that
                        // says which one failed.
                        return pesquisaModelo(u"Pesquisa Modelo Arquivo"_s,
                                              u"SELECT ID_LAYOUT_ARQUIVO_EXP_REC \"Código\", DESCRICAO \"Descrição\""
                                              " FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC"
                                              " WHERE RECEPCAO = 1 AND ATIVO = 1 AND UPPER(DESCRICAO) LIKE :WORDSEARCH"_s);
                    },
                    .aoSair = [this](CampoCodificado& c) { verificaModelo(c, true); }}},
        {.rotulo = u"Modelo Etiqueta"_s, .campo = u"ID_LAYOUT_ETIQUETA_TERCEIROS"_s, .tipo = TipoCampo::Codigo, .nome = u"edtModeloEtiqueta"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_VEN.LAYOUT_ETIQUETA_TERCEIROS"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"ID_LAYOUT_ETIQUETA_TERCEIROS"_s,
                    .pesquisar = [] {
                        // Label models are filtered by ATIVO alone; they have no reception mark to
                        // test, which is why verificaModelo also leaves that test out for them.
                        return pesquisaModelo(u"Pesquisa Modelo Etiqueta"_s,
                                              u"SELECT ID_LAYOUT_ETIQUETA_TERCEIROS \"Código\", DESCRICAO \"Descrição\","
                                              " LEITURAS \"Leituras\" FROM KORVA_VEN.LAYOUT_ETIQUETA_TERCEIROS"
                                              " WHERE ATIVO = 1 AND UPPER(DESCRICAO) LIKE :WORDSEARCH"_s);
                    },
                    .aoSair = [this](CampoCodificado& c) { verificaModelo(c, false); }}},
    });
    rec->addStretch(1);
    cbOrgaoSanitario = Recebimento->get<ui::DBComboBox>("cbOrgaoSanitario");
    // The list starts with an empty entry so that a chosen sanitary body can be taken back; the
    // rest comes from the view, in code order.
    QStringList orgaos = {QString()};
    db::Query o;
    o.SQL().SetText(u"SELECT CODIGO FROM KORVA_MAT.V_ORGAO_SANITARIO ORDER BY CODIGO"_s);
    o.Open();
    for (; !o.Eof(); o.Next()) orgaos << Campo(o, "CODIGO").AsString();
    cbOrgaoSanitario->SetItems(orgaos);

    // Fiscal
    QVBoxLayout* fis;
    // The check boxes store "1" or "0". The blank first choice of "Natureza Estabelecimento" is a
    // value too: it stores "0", which novaLinha sets, so a new row shows the blank choice
    // selected.
    Fiscal = std::make_unique<LinhasCampos>(pagina(TS_Fiscal, fis), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Forma Cálculo Difal"_s, .campo = u"FORMA_CALCULO_DIFAL"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgDifal"_s,
         .itens = {u"Base Única (Por Fora)"_s, u"Base Dupla (Por Dentro)"_s}, .valores = {u"U"_s, u"D"_s}, .colunas = 2},
        {.rotulo = u"Sujeito a Retenção IVA"_s, .campo = u"SUJEITO_RETENCAO_IVA"_s, .tipo = TipoCampo::Marca, .nome = u"cbRetencaoIva"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Possui liminar sobre \"Exclusão do ICMS e FECP da base de cálculo de PIS/COFINS\""_s,
         .campo = u"LIMINAR_EXCLUIR_ICMS_BASE_PIS"_s, .tipo = TipoCampo::Marca, .nome = u"cbLiminar"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Contribuinte da \"Contribuição Previdenciaria sobre a Receita Bruta\""_s,
         .campo = u"PREVIDENCIA_SOBRE_RECEITA_BRU"_s, .tipo = TipoCampo::Marca, .nome = u"cbPrevidencia"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Natureza Estabelecimento"_s, .campo = u"NATUREZA_ESTABELECIMENTO"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"rgNatureza"_s,
         .itens = {u" "_s, u"Distribuidor"_s, u"Fabricante"_s, u"Operador Logístico"_s, u"Importador"_s},
         .valores = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}, .colunas = 5},
    });
    fis->addStretch(1);

    // Índices de desempenho
    QVBoxLayout* ind;
    // One pair of lists serves the three balance fields, so their texts and stored letters cannot
    // drift apart: "Bom" is "B", "Ruim" is "R" and "Ótimo" is "O". A new row starts with "B" in
    // all three.
    const QStringList balanco = {u"Bom"_s, u"Ruim"_s, u"Ótimo"_s}, balancoValores = {u"B"_s, u"R"_s, u"O"_s};
    // INDICE_DESEMPENHO is display only: the SELECT reads it, but it is in neither column list, so
    // this form does not write it.
    Indices = std::make_unique<LinhasCampos>(pagina(TS_Indices, ind), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Preço Justo"_s, .campo = u"PRECO_JUSTO"_s, .tipo = TipoCampo::Valor, .nome = u"edtPrecoJusto"_s, .largura = 80},
        {.rotulo = u"Qualidade"_s, .campo = u"QUALIDADE"_s, .tipo = TipoCampo::Valor, .nome = u"edtQualidade"_s, .largura = 80,
         .mesmaLinha = true},
        {.rotulo = u"Pontualidade"_s, .campo = u"PONTUALIDADE"_s, .tipo = TipoCampo::Valor, .nome = u"edtPontualidade"_s, .largura = 80},
        {.rotulo = u"Atendimento"_s, .campo = u"ATENDIMENTO"_s, .tipo = TipoCampo::Valor, .nome = u"edtAtendimento"_s, .largura = 80,
         .mesmaLinha = true},
        {.rotulo = u"Total"_s, .campo = u"INDICE_DESEMPENHO"_s, .tipo = TipoCampo::Exibe, .nome = u"edtTotal"_s, .largura = 80},
        {.rotulo = u"Cheque Devolvido"_s, .campo = u"CHEQUE_DEVOLVIDO"_s, .tipo = TipoCampo::Marca, .nome = u"cbChequeDevolvido"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Cheque Roubado"_s, .campo = u"CHEQUE_ROUBADO"_s, .tipo = TipoCampo::Marca, .nome = u"cbChequeRoubado"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Protesto"_s, .campo = u"PROTESTO"_s, .tipo = TipoCampo::Marca, .nome = u"cbProtesto"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Ação Judicial"_s, .campo = u"ACAO_JUDICIAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbAcaoJudicial"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Pontualidade Pagamento"_s, .campo = u"PONTUALIDADE_PAGTOS"_s, .tipo = TipoCampo::Marca, .nome = u"cbPontualidadePagto"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Balanço Atual"_s, .campo = u"BALANCO_ATUAL"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgBalancoAtual"_s,
         .itens = balanco, .valores = balancoValores, .colunas = 3},
        {.rotulo = u"Último Balanço"_s, .campo = u"BALANCO_ULTIMO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgBalancoUltimo"_s,
         .itens = balanco, .valores = balancoValores, .colunas = 3},
        {.rotulo = u"Penúltimo Balanço"_s, .campo = u"BALANCO_PENULTIMO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgBalancoPenultimo"_s,
         .itens = balanco, .valores = balancoValores, .colunas = 3},
    });
    ind->addStretch(1);

    // Contabilidade
    QVBoxLayout* cont;
    // The user works with the account number and the history code, while the row stores
    // CODIGO_CONTA_CONTABIL and ID_HISTORICO. Those ids are set in validaAntesDeGravar, so between
    // typing and posting the two sides may differ.
    Contabilidade = std::make_unique<LinhasCampos>(pagina(TS_Contabilidade, cont), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Conta Contábil"_s, .campo = u"CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtContaContabil"_s, .largura = 110,
         .codigo = {.pesquisa = kContasFornecedor + u" AND UPPER(C.DESCRICAO) LIKE :WORDSEARCH ORDER BY 3"_s,
                    .desconhecido = u"Conta não parametrizada, ou não existe no Velmorra"_s,
                    .busca = [](const QVariant& v) {
                        // Gives the description shown beside a typed account, or an empty text
                        // when it is not an active childless account linked to suppliers. The post
                        // is wider: it does not ask for the link to suppliers, so an account can
                        // lack a description here and still be accepted there.
                        db::Query q;
                        q.SQL().SetText(kContasFornecedor + u" AND C.CONTA = :CONTA ORDER BY 1"_s);
                        q.ParamByName(u"CONTA"_s).SetAsFloat(double(numero(v.toString())));
                        q.Open();
                        return q.IsEmpty() ? QString() : Campo(q, "Descrição").AsString();
                    },
                    .pesquisar = [this]() {
                        // The check of the supplier accounts runs before the search opens, with
                        // company 0; its result is not used, and the search opens whatever number
                        // it returns.
                        VerificaContasFornecedor(0);
                        return PesquisaCodigo(kContasFornecedor + u" AND UPPER(C.DESCRICAO) LIKE :WORDSEARCH ORDER BY 3"_s, true, 1);
                    }}},
        {.rotulo = u"Histórico"_s, .campo = u"CODIGO_HISTORICO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtHistorico"_s, .largura = 110,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_HISTORICO \"Código\" FROM KORVA_FIS.HISTORICO"
                                " WHERE UPPER(DESCRICAO) LIKE :WORDSEARCH"_s,
                    .tabela = u"KORVA_FIS.HISTORICO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_HISTORICO"_s}},
    });
    criaContabilidade(cont);

    // Histórico de bloqueio
    Q_Bloqueio.SQL().SetText(kTag + u" SELECT H.SEQUENCIAL_HISTORICO_BLOQUEIO, H.DATA, H.MOTIVO, H.TIPO,\n"
                                    "       CASE H.TIPO WHEN 'B' THEN 'Bloqueado' ELSE 'Desbloqueado' END DESCRICAO_TIPO, H.USUARIO\n"
                                    "  FROM KORVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR H\n"
                                    " WHERE H.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR ORDER BY H.SEQUENCIAL_HISTORICO_BLOQUEIO"_s);
    auto* blq = new QVBoxLayout(TS_Bloqueio);
    // The history is read-only: its rows come from B_BloqueioClick, and the newest one decides
    // whether the supplier is blocked.
    GridBloqueio = new ui::DBGrid(TS_Bloqueio);
    GridBloqueio->setObjectName(u"GridBloqueio"_s);
    GridBloqueio->SetDataSource(&DS_Bloqueio);
    GridBloqueio->SetReadOnly(true);
    {
        ui::GridColumn motivo{u"MOTIVO"_s, u"Motivo"_s, 380};
        motivo.Stretch = true;
        GridBloqueio->SetColumns({{u"DATA"_s, u"Data"_s, 150}, motivo, {u"DESCRICAO_TIPO"_s, u"Tipo"_s, 110},
                                  {u"USUARIO"_s, u"Usuário"_s, 120}});
    }
    blq->addWidget(GridBloqueio);

    // Ocorrência
    Q_Ocorrencia.SQL().SetText(kTag + u" SELECT O.ID_OCORRENCIA_FORNECEDOR, O.CODIGO_FORNECEDOR, O.USUARIO, O.DATA_CRIACAO,\n"
                                      "       O.USUARIO_LEITURA, O.DATA_LEITURA, O.HISTORICO\n"
                                      "  FROM KORVA_MAT.OCORRENCIA_FORNECEDOR O\n"
                                      " WHERE O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                                      " ORDER BY O.DATA_CRIACAO DESC, O.ID_OCORRENCIA_FORNECEDOR DESC"_s);
    // With cached updates a post stays in memory until the changes are applied; the update object
    // then runs the INSERT, UPDATE or DELETE given below.
    Q_Ocorrencia.SetCachedUpdates(true);
    Q_Ocorrencia.SetUpdateObject(&Upd_Ocorrencia);
    Upd_Ocorrencia.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_MAT.OCORRENCIA_FORNECEDOR (ID_OCORRENCIA_FORNECEDOR, CODIGO_FORNECEDOR, USUARIO,"
               " DATA_CRIACAO, USUARIO_LEITURA, DATA_LEITURA, HISTORICO)\n"
               "VALUES (:ID_OCORRENCIA_FORNECEDOR, :CODIGO_FORNECEDOR, :USUARIO, :DATA_CRIACAO, :USUARIO_LEITURA,"
               " :DATA_LEITURA, :HISTORICO)"_s);
    // The row is found by the OLD_ value of its id, the one it was read with. The supplier's code
    // is not among the columns set, so an occurrence cannot move to another supplier by an edit.
    Upd_Ocorrencia.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_MAT.OCORRENCIA_FORNECEDOR SET USUARIO = :USUARIO, DATA_CRIACAO = :DATA_CRIACAO,"
               " USUARIO_LEITURA = :USUARIO_LEITURA, DATA_LEITURA = :DATA_LEITURA, HISTORICO = :HISTORICO\n"
               " WHERE ID_OCORRENCIA_FORNECEDOR = :OLD_ID_OCORRENCIA_FORNECEDOR"_s);
    Upd_Ocorrencia.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_MAT.OCORRENCIA_FORNECEDOR WHERE ID_OCORRENCIA_FORNECEDOR = :OLD_ID_OCORRENCIA_FORNECEDOR"_s);
    // The id is drawn from the sequence when the new record is started, not at the save, so a
    // cancelled entry leaves a gap in the numbers. The supplier's code is copied from the main
    // row, which must therefore be saved before an occurrence is added.
    Q_Ocorrencia.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_OCORRENCIA_FORNECEDOR").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_OCORRENCIA_FORNECEDOR"_s));
        Campo(q, "CODIGO_FORNECEDOR").SetValue(Valor(Q_Papel, "CODIGO_FORNECEDOR"));
        Campo(q, "USUARIO").SetAsString(UsuarioBanco());
        // The date is stored at midnight, without the hour. Occurrences of one day therefore tie
        // on DATA_CRIACAO, and the list's second sort column, the id in descending order, puts the
        // newest first.
        Campo(q, "DATA_CRIACAO").SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    auto* oco = new QHBoxLayout(TS_Ocorrencia);
    GridOcorrencia = new ui::DBGrid(TS_Ocorrencia);
    GridOcorrencia->setObjectName(u"GridOcorrencia"_s);
    GridOcorrencia->SetDataSource(&DS_Ocorrencia);
    GridOcorrencia->SetReadOnly(true);
    GridOcorrencia->SetColumns({{u"ID_OCORRENCIA_FORNECEDOR"_s, u"Número"_s, 80}, {u"USUARIO"_s, u"Criação"_s, 140},
                                {u"DATA_CRIACAO"_s, u"Data"_s, 100}, {u"USUARIO_LEITURA"_s, u"Baixado"_s, 140},
                                {u"DATA_LEITURA"_s, u"Data"_s, 100}});
    oco->addWidget(GridOcorrencia, 1);
    Ocorrencias = new ListaDependente(TS_Ocorrencia, GridOcorrencia, Q_Ocorrencia, {.sufixo = u"Ocorrencia"_s});
    // The list calls this to have the supplier saved; a false answer tells it that the supplier
    // row is not there to hang an occurrence on.
    Ocorrencias->GravaPai = [this] { return SalvaAntes(); };
    // One dialog serves both cases: `novo` starts a record, otherwise the current one is edited,
    // in both cases on Q_Ocorrencia itself. The guard frees the dialog when the lambda ends, also
    // by an exception.
    Ocorrencias->AbreRegistro = [this](bool novo) {
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Ocorrencia>(*this);
        ui::FreeAtExit libera(d);
        if (novo) d->NovoRegistro(Q_Ocorrencia);
        else d->AlteraRegistro(Q_Ocorrencia);
    };
    Ocorrencias->ExcluiRegistro = [this](db::Query& q) {
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Ocorrencia>(*this);
        ui::FreeAtExit libera(d);
        // Deletion goes through the dialog's own routine without showing the dialog, and only
        // after pending changes of the supplier have been saved.
        if (SalvaAntes()) d->ExcluiConfirmado(q);
    };
    oco->addLayout(Ocorrencias->botoes());

    criaArmazem();
    criaContasBancarias();
    // Both list objects are dereferenced here, so these calls must stay below the ones that build
    // the lists.
    seguePorLinhas(linhasOcorrencia_, DS_Ocorrencia, *Ocorrencias);
    seguePorLinhas(linhasContas_, DS_ContasBancarias, *ContasBancarias);
    PageControl1->OnChange = [this](QObject*) {
        // Models that do not suit the reception form are dropped on each change of page, so none
        // stays behind unseen on a page the user has left.
        limpaModelos();
        if (PageControl1->ActivePage() == TS_Fornecimento) edtPesquisaGrupo->setFocus();
        // The bank accounts are read again each time the page is entered.
        if (PageControl1->ActivePage() == TS_ContasBancarias) AbreContasBancarias();
        if (PageControl1->ActivePage() == TS_Contabilidade) PreparaAbaContabilidade();
    };

    resize(1180, 680); // every tab shows, "Contas Bancárias" and "Armazém" too
    setMinimumWidth(960);
}

TF_Entidade2_Fornecedor::~TF_Entidade2_Fornecedor()
{
    // The scroll handlers go first: closing a query can move its cursor, and a handler would then
    // reopen a detail query while the form is being taken down.
    Q_Grupos.AfterScroll = nullptr;
    Q_ContaCategoria.AfterScroll = nullptr;
    Q_ContaCategoria.Close();
    Q_ContaEmpresa.Close();
    Q_ContasBancarias.Close();
    Q_Armazem.Close();
    Q_Materiais.Close();
    Q_Grupos.Close();
    Q_Ocorrencia.Close();
    Q_Bloqueio.Close();
    if (F_Entidade2_Fornecedor == this) F_Entidade2_Fornecedor = nullptr;
}

// Defaults of a new supplier row, run from OnNewRecord. Setting a field here can fire its change
// handler just as typing does: "M" as the supplier type, for one, switches off the inspection
// number and sanitary body.
void TF_Entidade2_Fornecedor::novaLinha()
{
    auto& q = Q_Papel;
    Campo(q, "TIPO_FORNECEDOR").SetAsString(u"M"_s);
    Campo(q, "SITUACAO").SetAsString(u"A"_s);
    Campo(q, "TIPO_CONTA").SetAsInteger(1);
    for (const char* c : {"BALANCO_ATUAL", "BALANCO_ULTIMO", "BALANCO_PENULTIMO"}) Campo(q, c).SetAsString(u"B"_s);
    for (const char* c : {"PRECO_JUSTO", "QUALIDADE", "PONTUALIDADE", "ATENDIMENTO"}) Campo(q, c).SetAsFloat(0);
    Campo(q, "FORMA_ENVIO_COTACAO").SetAsString(u"W"_s);
    Campo(q, "FORMA_CALCULO_DIFAL").SetAsString(u"U"_s);
    // The parameter holds the account's internal id. The number, the id and the description are
    // set together, so the page shows what will be stored; with no parameter, or an id that finds
    // no account, all three stay empty and the supplier starts without an account.
    const QVariant padrao = ParametroSistema(u"CONTA_CONTABIL_DEFAULT_FORNEC"_s);
    if (!framework::Vazio(padrao)) {
        db::Query c;
        c.SQL().SetText(u"SELECT CONTA, CODIGO_CONTA_CONTABIL, DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL"
                        " WHERE CODIGO_CONTA_CONTABIL = :ID"_s);
        c.ParamByName(u"ID"_s).SetAsFloat(padrao.toDouble());
        c.Open();
        if (!c.IsEmpty()) {
            Campo(q, "CONTA").SetValue(Valor(c, "CONTA"));
            Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
            Campo(q, "DESCRICAO_CONTA").SetValue(Valor(c, "DESCRICAO"));
        }
    }
    // The mark starts at 1 only when the company's country parameter is 5860; an empty or
    // non-numeric parameter converts to 0 and so gives 0.
    Campo(q, "SUJEITO_RETENCAO_IVA").SetAsInteger(ParametroSistema(u"CODIGO_PAIS_EMPRESA"_s).toInt() == 5860 ? 1 : 0);
    for (const char* c : {"SUJEITO_PRAZO_FIXO_VECTO", "PREVIDENCIA_SOBRE_RECEITA_BRU", "LIMINAR_EXCLUIR_ICMS_BASE_PIS"})
        Campo(q, c).SetAsInteger(0);
    // "B" is the payment form for which the post asks neither bank data nor a Pix key, so a new
    // supplier can be saved before its payment data are known.
    Campo(q, "FORMA_LANCAMENTO").SetAsString(u"B"_s);
    Campo(q, "NATUREZA_ESTABELECIMENTO").SetAsInteger(0);
}

// Runs before each post of the supplier row. The checks go in order and the first refusal ends
// them, so one message is shown per attempt. Steps 3 to 6 also write to the row: they turn typed
// codes into ids and clear what no longer applies, and such changes stay in the row being edited
// if a later check refuses it.
void TF_Entidade2_Fornecedor::validaAntesDeGravar()
{
    auto& q = Q_Papel;
    auto controle = [](LinhasCampos& l, const char* n) { return l.controle(QString::fromLatin1(n)); };
    const QString forma = texto(q, "FORMA_RECEPCAO_PROD_MAT");
    const QString segunda = u"\nFoi selecionada a Forma Recepção Produtos/Materiais \"%1\"!"_s;
    // 1, 2: the model the reception form needs.
    if (framework::Vazio(Valor(q, "ID_LAYOUT_ARQUIVO_EXP_REC")) && forma == u"0"_s)
        recusa(PageControl1, controle(*Recebimento, "edtModeloArquivo"),
               u"Campo Modelo Arquivo é obrigatório preenchimento!"_s + segunda.arg(formaRecepcao(u"0"_s).texto));
    // Form "4" keeps a label model as well but is not refused without one; only "0" (file) and "1"
    // (label) make their model compulsory.
    if (framework::Vazio(Valor(q, "ID_LAYOUT_ETIQUETA_TERCEIROS")) && forma == u"1"_s)
        recusa(PageControl1, controle(*Recebimento, "edtModeloEtiqueta"),
               u"Campo Modelo Etiqueta obrigatório preenchimento!"_s + segunda.arg(formaRecepcao(u"1"_s).texto));
    // 3: the account number becomes its id (the lowest id when companies share the number).
    QWidget* conta = controle(*Contabilidade, "edtContaContabil");
    if (framework::Vazio(Valor(q, "CONTA"))) {
        // The number is what the user sees, so emptying it must drop the id too; otherwise the row
        // would keep an account the page no longer shows.
        Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
    } else {
        db::Query c;
        // Suppose accounts 40 and 75 share a number. A row holding 75 keeps it, because the
        // current id sorts first; a row holding any other id gets 40, the lowest. Accounts with
        // children are left out. Inactive ones are not filtered away, so that they can be refused
        // with a message of their own.
        c.SQL().SetText(kTag + u" SELECT CODIGO_CONTA_CONTABIL, ATIVA FROM KORVA_FIS.CONTA_CONTABIL\n"
                               " WHERE CONTA = :CONTA AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0\n"
                               " ORDER BY CASE WHEN CODIGO_CONTA_CONTABIL = :ATUAL THEN 0 ELSE 1 END, CODIGO_CONTA_CONTABIL LIMIT 1"_s);
        c.ParamByName(u"CONTA"_s).SetAsFloat(double(numero(texto(q, "CONTA"))));
        // The account the row holds stays when its number is that one (another company may share the number).
        c.ParamByName(u"ATUAL"_s).SetAsFloat(Campo(q, "CODIGO_CONTA_CONTABIL").AsFloat());
        c.Open();
        if (c.IsEmpty()) recusa(PageControl1, conta, u"Conta Contábil não cadastrada!"_s);
        if (Campo(c, "ATIVA").AsInteger() == 0) recusa(PageControl1, conta, u"Conta Contábil informada está desativada!"_s);
        Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
    }
    // 4: the history.
    Campo(q, "ID_HISTORICO").SetValue(framework::Vazio(Valor(q, "CODIGO_HISTORICO"))
                                          ? QVariant()
                                          : RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {},
                                                         Valor(q, "CODIGO_HISTORICO")));
    // 5: the supplier type.
    if (framework::Vazio(Valor(q, "CODIGO_TIPO_FORNECEDOR"))) {
        Campo(q, "ID_TIPO_FORNECEDOR").Clear();
    } else {
        // The typed code is exchanged for the id the table stores. A code that finds none is
        // refused, since storing the empty result would silently leave the supplier without a
        // type.
        const QVariant id = RetornaCampo(u"KORVA_MAT.TIPO_FORNECEDOR"_s, u"ID_TIPO_FORNECEDOR"_s, u"CODIGO_TIPO_FORNECEDOR"_s, {},
                                         texto(q, "CODIGO_TIPO_FORNECEDOR"));
        if (framework::Vazio(id)) recusa(PageControl1, controle(*Informacoes, "edtTipo"), u"Tipo Fornecedor Inválido !"_s);
        Campo(q, "ID_TIPO_FORNECEDOR").SetValue(id);
    }
    // 6, 7: the sanitary body goes with the inspection number.
    const bool sif = !texto(q, "SIF").isEmpty(), orgao = !texto(q, "ORGAO_SANITARIO").isEmpty();
    // Raw material with a number "123" and no body is refused. For a material supplier ("M") the
    // same pair passes, as both controls are switched off for that type.
    if (texto(q, "TIPO_FORNECEDOR") == u"P"_s && sif && !orgao)
        recusa(PageControl1, cbOrgaoSanitario, u"Atenção! Órgão Sanitário deve ser informado! Por favor, verifique!!"_s);
    // A body without an inspection number is cleared without a message, whatever the supplier
    // type.
    if (!sif && orgao) Campo(q, "ORGAO_SANITARIO").Clear();
    // 8: the payment data.
    const QString pagamento = texto(q, "FORMA_LANCAMENTO");
    auto exige = [&](const char* campo, QWidget* foco, const QString& mensagem) {
        // The text is trimmed, so blanks do not satisfy a required field. recusa does not return,
        // so a line after a call of this helper may count on the field being filled.
        if (texto(q, campo).isEmpty()) recusa(PageControl1, foco, mensagem);
    };
    // For Pix the type is asked before the key, because the type decides how the key is tested.
    // Type "04" has no test of its shape here.
    if (pagamento == u"P"_s) {
        QWidget* tipo = Pagamento->controle(u"rgTipoChave"_s);
        exige("TIPO_CHAVE", tipo, u"Atenção! É obrigatório informar o Tipo Chave Pix! Por favor, verifique!!"_s);
        exige("CHAVE_PIX", edtChavePix, u"Atenção! É obrigatório informar a Chave Pix! Por favor, verifique!!"_s);
        const QString chave = texto(q, "CHAVE_PIX"), kind = texto(q, "TIPO_CHAVE");
        if (kind == u"02"_s && !chave.contains(u'@'))
            recusa(PageControl1, edtChavePix, u"Padrão tipo chave E-mail está incorreto! Por favor, verifique!"_s);
        // The sizes are those of the bare digits: 11 for a CPF and 14 for a CNPJ. A key with
        // points and dashes would have another length and be refused.
        if (kind == u"03"_s && chave.size() != 11 && chave.size() != 14)
            recusa(PageControl1, edtChavePix, u"Padrão tipo chave CPF/CNPJ está incorreto! Por favor, verifique!"_s);
        // The 14 characters are "+55", two digits of area code and a nine-digit number, as in
        // "+5511900000000". This test is made at the post only; VerificaChavePix lets a short
        // telephone key pass while the user is still filling in the form.
        if (kind == u"01"_s && chave.size() < 14)
            recusa(PageControl1, edtChavePix, u"Padrão tipo chave Telefone está incorreto! Por favor, verifique!"_s);
    } else if (pagamento == u"D"_s) {
        // A deposit needs bank, agency and account, asked in the order of the page. The two check
        // digits are not required, as some accounts have none. For "B" neither branch applies.
        exige("CODIGO_BANCO", Pagamento->controle(u"edtBanco"_s),
              u"Atenção! É obrigatório informar o Banco! Por favor, verifique!!"_s);
        exige("CODIGO_AGENCIA", Pagamento->controle(u"edtAgencia"_s),
              u"Atenção! É obrigatório informar a Agência! Por favor, verifique!!"_s);
        exige("CONTA_CORRENTE_FORNECEDOR", Pagamento->controle(u"edtConta"_s),
              u"Atenção! É obrigatório informar a Conta! Por favor, verifique!!"_s);
    }
}

bool TF_Entidade2_Fornecedor::VerificaChavePix()
{
    // The text is taken from the control and not from the field, so what has just been typed is
    // judged even if the row has not received it yet.
    const QString chave = edtChavePix->text().trimmed();
    // With the query closed there is no key type, and without a type no rule applies: the method
    // then answers true.
    const QString tipo = Q_Papel.Active() ? texto(Q_Papel, "TIPO_CHAVE") : QString();
    QString m;
    if (tipo == u"02"_s && !chave.isEmpty() && !chave.contains(u'@'))
        m = u"Padrão tipo chave E-mail está incorreto! Por favor, verifique!"_s;
    else if (tipo == u"03"_s && !chave.isEmpty() && chave.size() != 11 && chave.size() != 14)
        m = u"Padrão tipo chave CPF/CNPJ está incorreto! Por favor, verifique!"_s;
    // Returns false after telling the user and throws nothing itself: on leaving the field the
    // caller turns that into an Abort, while B_GravaClick simply gives up the save.
    if (m.isEmpty()) return true;
    ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Error, ui::mbOK);
    return false;
}

void TF_Entidade2_Fornecedor::tipoChaveMudou()
{
    const QString tipo = texto(Q_Papel, "TIPO_CHAVE");
    // The greatest length by type: telephone and CPF/CNPJ 14, e-mail 77, random key 32, and 100
    // when no type is chosen.
    const int tamanho = tipo == u"01"_s ? 14 : tipo == u"02"_s ? 77 : tipo == u"03"_s ? 14 : tipo == u"04"_s ? 32 : 100;
    // The limit is kept in a member as well as in the control, because eventFilter compares with
    // it on each key.
    tamanhoChave_ = tamanho;
    edtChavePix->setMaxLength(tamanho);
    // A key of one type makes no sense under another, so it is emptied along with its field.
    // FormShow sets the limit of a stored row by itself for this reason: calling this method there
    // would wipe the saved key.
    edtChavePix->clear();
    if (Editando(Q_Papel)) Campo(Q_Papel, "CHAVE_PIX").Clear();
}

// Filters the keys typed into the Pix key. Returning true swallows the key; what is let through
// goes on to the base class and from there to the edit.
bool TF_Entidade2_Fornecedor::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtChavePix && e->type() == QEvent::KeyPress && !edtChavePix->isReadOnly()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString tipo = Q_Papel.Active() ? texto(Q_Papel, "TIPO_CHAVE") : QString();
        const QString t = k->text();
        // Backspace, Enter and the Ctrl combinations give an empty or non-printing text, so they
        // are not taken for characters and are never held back here.
        const bool caractere = !t.isEmpty() && t[0].isPrint();
        // Telephone and CPF/CNPJ keys take digits only: "-" or "." is dropped as it is typed,
        // which is what lets the post check a CPF by its 11 characters.
        if ((tipo == u"01"_s || tipo == u"03"_s) && caractere && !(t.size() == 1 && t[0].isDigit())) return true;
        // A full field takes no more characters, unless text is selected: the typed character then
        // replaces the selection and the length does not grow.
        if (caractere && !edtChavePix->hasSelectedText() && edtChavePix->text().size() >= tamanhoChave_) return true;
        // The prefix goes in at the second character. Typing 1 leaves "1"; at the next 1 the text
        // becomes "+551" and the cursor goes to the end, and then the pressed digit is added:
        // "+5511". Without the move to the end the digit could land in front of or inside the
        // prefix. A text that already starts with "+" is longer than one character and is not
        // touched again.
        if (tipo == u"01"_s && caractere && edtChavePix->text().size() == 1 && edtChavePix->text()[0].isDigit()) {
            // A telephone key is "+55" and the number.
            edtChavePix->setText(u"+55"_s + edtChavePix->text());
            edtChavePix->end(false);
        }
    }
    return TF_Entidade2_Papel::eventFilter(watched, e);
}

void TF_Entidade2_Fornecedor::tipoFornecedorMudou()
{
    // Inspection number and sanitary body belong to raw-material suppliers. The controls are only
    // switched off for others; their values are left for validaAntesDeGravar to judge.
    const bool materiaPrima = Q_Papel.Active() && texto(Q_Papel, "TIPO_FORNECEDOR") == u"P"_s;
    Habilita(Recebimento->controle(u"edtSif"_s), materiaPrima);
    Habilita(cbOrgaoSanitario, materiaPrima);
}

// Clears the models that the chosen reception form does not use. It runs when the form changes and
// on each change of page, and does nothing unless the row is being edited, since a field can be
// written only then.
void TF_Entidade2_Fornecedor::limpaModelos()
{
    if (!Editando(Q_Papel)) return;
    const FormaRecepcao& f = formaRecepcao(texto(Q_Papel, "FORMA_RECEPCAO_PROD_MAT"));
    // With form "1", a file model 7 is cleared together with its description, while a label model
    // stays. The test for an empty value spares a row that has nothing to clear from being written
    // to.
    if (!f.arquivo && !framework::Vazio(Valor(Q_Papel, "ID_LAYOUT_ARQUIVO_EXP_REC"))) {
        Campo(Q_Papel, "ID_LAYOUT_ARQUIVO_EXP_REC").Clear();
        Campo(Q_Papel, "DESCRICAO_MODELO_ARQUIVO").Clear();
    }
    if (!f.etiqueta && !framework::Vazio(Valor(Q_Papel, "ID_LAYOUT_ETIQUETA_TERCEIROS"))) {
        Campo(Q_Papel, "ID_LAYOUT_ETIQUETA_TERCEIROS").Clear();
        Campo(Q_Papel, "DESCRICAO_MODELO_ETIQUETA").Clear();
    }
    // The model fields show a code and a description, so both are refreshed after the row has
    // changed under them; a name that finds no coded field is passed over.
    for (const char* n : {"edtModeloArquivo", "edtModeloEtiqueta"})
        if (CampoCodificado* c = Recebimento->codificado(QString::fromLatin1(n))) c->Atualiza();
}

void TF_Entidade2_Fornecedor::formaRecepcaoMudou()
{
    // The description comes from the same table as the SELECT's CASE, so the text is the same
    // whether the row was just read or just edited.
    Campo(Q_Papel, "DESC_FORMA_RECEPCAO_PROD_MAT").SetAsString(formaRecepcao(texto(Q_Papel, "FORMA_RECEPCAO_PROD_MAT")).texto);
    limpaModelos();
}

namespace {

// The file and label models of the reception forms: the model is looked up
// and tested; a refused one is cleared with its description.
struct ModeloRecepcao {
    const char* id;
    const char* descricao;
    // `colunas` must name the columns verificaModelo reads: DESCRICAO and ATIVO, and RECEPCAO when
    // `naoRecepcao` is filled. An empty `naoRecepcao` turns the reception test off.
    QString tabela, colunas, naoExiste, inativo, naoRecepcao;
};
// The values follow the order of the struct's members. The first two are field names of the main
// query, and the id's name is also the key column in the model's own table.
const ModeloRecepcao kModeloArquivo = {
    "ID_LAYOUT_ARQUIVO_EXP_REC", "DESCRICAO_MODELO_ARQUIVO", u"KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC"_s, u"DESCRICAO,ATIVO,RECEPCAO"_s,
    u"O Modelo Arquivo escolhido não existe ou ainda não foi cadastrado!"_s,
    u"O Modelo Arquivo escolhido não está Ativo! Por favor, verifique o Cadastro de Layout Arquivo Expedição/Recepção!"_s,
    u"O Modelo Arquivo escolhido não é do Tipo \"Recepção\"! Por favor, verifique o Cadastro de Layout Arquivo"
    " Expedição/Recepção!"_s};
// The closing empty value is `naoRecepcao`: label models are not tested for reception, and
// RECEPCAO is therefore missing from their column list.
const ModeloRecepcao kModeloEtiqueta = {
    "ID_LAYOUT_ETIQUETA_TERCEIROS", "DESCRICAO_MODELO_ETIQUETA", u"KORVA_VEN.LAYOUT_ETIQUETA_TERCEIROS"_s, u"DESCRICAO,ATIVO"_s,
    u"Modelo Etiqueta escolhido não existe ou ainda não foi cadastrado no Layout Etiqueta Terceiros!"_s,
    u"Modelo Etiqueta escolhido não está Ativo!  Por favor, verifique o Cadastro de Layout Etiqueta Terceiros!"_s, {}};

} // namespace

// Checks the model when its field is left. It either returns true or throws Abort after a message;
// there is no false answer. An accepted model gets its description written beside the code.
bool TF_Entidade2_Fornecedor::verificaModelo(CampoCodificado& c, bool arquivo)
{
    const ModeloRecepcao& modelo = arquivo ? kModeloArquivo : kModeloEtiqueta;
    const QVariant id = Valor(Q_Papel, modelo.id);
    // Since this ends in a throw, the code after each call runs only when the test was passed; in
    // particular `m` is not read when the lookup found nothing. The code is cleared before the
    // stop, so a refused model cannot be saved later.
    auto limpa = [&](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Error, ui::mbOK);
        Campo(Q_Papel, modelo.id).Clear();
        Campo(Q_Papel, modelo.descricao).Clear();
        c.Atualiza();
        throw platform::Abort();
    };
    // An empty model is accepted here even if the reception form needs one; that rule waits for
    // the post, so the user can leave the field and choose another form first.
    if (framework::Vazio(id)) {
        Campo(Q_Papel, modelo.descricao).Clear();
        c.Atualiza();
        return true;
    }
    auto m = RetornaCampos(modelo.tabela, modelo.colunas, QString::fromLatin1(modelo.id), {}, id);
    if (!m) limpa(modelo.naoExiste);
    // Only the exact text "0" counts as inactive; a null or any other value is let through.
    if (m->ParamByName(u"ATIVO"_s).AsString() == u"0"_s) limpa(modelo.inativo);
    if (!modelo.naoRecepcao.isEmpty() && m->ParamByName(u"RECEPCAO"_s).AsString() == u"0"_s) limpa(modelo.naoRecepcao);
    Campo(Q_Papel, modelo.descricao).SetValue(m->ParamByName(u"DESCRICAO"_s).AsString());
    c.Atualiza();
    return true;
}

int TF_Entidade2_Fornecedor::VerificaContasFornecedor(qint64 empresa, const QString& mensagem)
{
    return contabil::VerificaContas(contabil::Fornecedor, empresa, mensagem);
}

// The supplier row has no block flag: the state is the kind of the newest history row, "B" blocked
// or "D" released. An empty text means that the supplier was never blocked or has no code yet, and
// callers treat it like "D".
QString TF_Entidade2_Fornecedor::TipoBloqueio()
{
    if (!Q_Papel.Active() || framework::Vazio(Valor(Q_Papel, "CODIGO_FORNECEDOR"))) return {};
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT TIPO FROM KORVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO\n"
                           " ORDER BY SEQUENCIAL_HISTORICO_BLOQUEIO DESC LIMIT 1"_s);
    q.ParamByName(u"CODIGO"_s).SetAsFloat(Campo(Q_Papel, "CODIGO_FORNECEDOR").AsFloat());
    q.Open();
    return q.IsEmpty() ? QString() : Campo(q, "TIPO").AsString();
}

void TF_Entidade2_Fornecedor::atualizaBloqueio()
{
    // The caption names the action the button would do next, not the present state: a blocked
    // supplier shows "Desbloquear".
    B_Bloqueio->setText(TipoBloqueio() == u"B"_s ? u"Des&bloquear Compra"_s : u"&Bloquear Compra"_s);
}

void TF_Entidade2_Fornecedor::B_BloqueioClick()
{
    // A partner without a supplier row gets it first: every block row carries the supplier's code.
    if (!SalvaAntes()) return;
    QString motivo;
    // Cancelling the question ends here with nothing written to the history.
    if (!ui::Dialogs::InputQuery(u"Motivo"_s, u"Motivo: "_s, motivo)) return;
    // The new row is the opposite of the last one: after "B" comes "D", and after "D" or no
    // history comes "B". The state is read again at this point and not taken from the caption,
    // which may be older than another user's change.
    const QString tipo = TipoBloqueio() == u"B"_s ? u"D"_s : u"B"_s;
    db::Query q;
    // Only the reason, the kind and the supplier are given; the number, date and user shown in the
    // history are left to the table.
    q.SQL().SetText(kTag + u" INSERT INTO KORVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR (MOTIVO, TIPO, CODIGO_FORNECEDOR)\n"
                           "VALUES (:MOTIVO, :TIPO, :CODIGO_FORNECEDOR)"_s);
    q.ParamByName(u"MOTIVO"_s).SetAsString(motivo);
    q.ParamByName(u"TIPO"_s).SetAsString(tipo);
    q.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(Campo(Q_Papel, "CODIGO_FORNECEDOR").AsFloat());
    q.ExecSQL();
    atualizaBloqueio();
    Q_Bloqueio.Close();
    Q_Bloqueio.Open();
}

// Makes sure that the supplier exists in the database before something is hung on it. True means
// there is a saved row with nothing pending; false means that the caller must stop, the user
// having been told of any refusal.
bool TF_Entidade2_Fornecedor::SalvaAntes()
{
    if (!Q_Papel.Active()) return false;
    // Without a row one is started, which runs novaLinha, so a partner becomes a supplier with the
    // defaults the moment a child is added.
    if (Q_Papel.IsEmpty()) Q_Papel.Insert();
    if (!Editando(Q_Papel)) return true;
    // Taking the focus away ends the entry in the current control, so that its text takes part in
    // the save.
    SetActiveControl(nullptr);
    try {
        if (!GravaComMensagem()) return false;
    } catch (const platform::Abort&) {
        // Only the Abort of a refusal becomes false. Any other exception, such as a database
        // failure, passes on to the caller.
        return false;
    }
    // The lists are read again because a first save is what gives the supplier its code; until
    // then they were opened without one.
    abreListas();
    return true;
}

void TF_Entidade2_Fornecedor::abreListas()
{
    // The three queries share the parameter name, so one loop serves them. Each is closed before
    // its parameter is set, and the new value takes effect at the opening.
    for (db::Query* q : {&Q_Bloqueio, &Q_Ocorrencia, &Q_Armazem}) {
        q->Close();
        q->ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(Campo(Q_Papel, "CODIGO_FORNECEDOR").AsFloat());
        q->Open();
    }
    Q_Grupos.Close();
    Q_Grupos.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    Q_Grupos.Open();
    // Called directly and not left to the scroll handler, so that the materials and their buttons
    // are right for a supplier without groups too.
    abreMateriais();
    AtualizaGridContabilidade(Codigo());
    AbreContasEmpresa();
    AbreContasBancarias();
    atualizaBloqueio();
}

// Callers turn the code into a double for the query parameters, which is exact for whole numbers
// up to 2^53 (9,007,199,254,740,992).
qint64 TF_Entidade2_Fornecedor::Codigo() const { return Campo(Q_Papel, "CODIGO_FORNECEDOR").AsInteger(); }

void TF_Entidade2_Fornecedor::abreMateriais()
{
    Q_Materiais.Close();
    Q_Materiais.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    // With no group the parameters become -1 and -1, a pair meant to match no material, so the
    // list is opened empty instead of keeping the rows of the previous group.
    Q_Materiais.ParamByName(u"CODIGO_FAMILIA"_s).SetAsFloat(Q_Grupos.IsEmpty() ? -1 : Campo(Q_Grupos, "CODIGO_FAMILIA").AsFloat());
    Q_Materiais.ParamByName(u"CODIGO_GRUPO"_s).SetAsFloat(Q_Grupos.IsEmpty() ? -1 : Campo(Q_Grupos, "CODIGO_GRUPO").AsFloat());
    Q_Materiais.Open();
    // The buttons depend on both lists, and this is the point at which both are up to date.
    habilitaFornecimento();
}

void TF_Entidade2_Fornecedor::habilitaFornecimento()
{
    const bool grupo = Q_Grupos.Active() && !Q_Grupos.IsEmpty() && Hub().Ativa();
    for (auto* b : {B_ModificaGrupo, B_ExcluiGrupo, B_AdicionaMaterial}) b->setEnabled(grupo);
    for (auto* b : {B_ModificaMaterial, B_ExcluiMaterial}) b->setEnabled(grupo && Q_Materiais.Active() && !Q_Materiais.IsEmpty());
    B_AdicionaTodos->setEnabled(Hub().Ativa());
}

void TF_Entidade2_Fornecedor::AtualizaGridFamiliaGrupo(qint64 fornecedor, qint64 familia, qint64 grupo)
{
    Q_Grupos.Close();
    Q_Grupos.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(double(fornecedor));
    Q_Grupos.Open();
    bool achou = false;
    // Both codes are compared, since a group code says nothing without its family: group 1 can
    // exist under families 10 and 20.
    for (Q_Grupos.First(); !Q_Grupos.Eof(); Q_Grupos.Next())
        if (Campo(Q_Grupos, "CODIGO_FAMILIA").AsInteger() == familia && Campo(Q_Grupos, "CODIGO_GRUPO").AsInteger() == grupo) {
            achou = true;
            break;
        }
    // When the pair is not there the cursor goes to the last row. ExcluiGrupoClick counts on this
    // and passes -1 and -1, having no row left to return to.
    if (!achou) Q_Grupos.Last();
    abreMateriais();
}

void TF_Entidade2_Fornecedor::AtualizaGridMaterial(qint64, qint64 material)
{
    // The first parameter goes unused: the supplier is taken from the main row. The list is
    // reloaded for the current group, so the material is found only if it belongs to that group;
    // otherwise the last row is taken.
    abreMateriais();
    if (!Q_Materiais.Locate(u"CODIGO_MATERIAL"_s, material)) Q_Materiais.Last();
}

void TF_Entidade2_Fornecedor::AdicionaGrupoClick()
{
    if (!SalvaAntes()) return;
    auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Grupo>(*this);
    ui::FreeAtExit libera(d);
    // The codes -1 and -1 open the dialog's query without a row, and `true` then starts a new one.
    // No reload follows here, because the dialog refreshes this list itself after each save.
    d->PreparaDetalhe(Codigo(), -1, -1, true);
    d->ShowModal();
}

void TF_Entidade2_Fornecedor::ModificaGrupoClick()
{
    if (Q_Grupos.IsEmpty()) return;
    // The codes are copied before the dialog opens, since saving in it reloads Q_Grupos and moves
    // the cursor. The closing reload uses them to come back to this group, after a cancelled edit
    // too.
    const qint64 familia = Campo(Q_Grupos, "CODIGO_FAMILIA").AsInteger(), grupo = Campo(Q_Grupos, "CODIGO_GRUPO").AsInteger();
    {
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Grupo>(*this);
        ui::FreeAtExit libera(d);
        d->PreparaDetalhe(Codigo(), familia, grupo, false);
        d->ShowModal();
    }
    AtualizaGridFamiliaGrupo(Codigo(), familia, grupo);
}

void TF_Entidade2_Fornecedor::ExcluiGrupoClick()
{
    if (Q_Grupos.IsEmpty()) return;
    const QVariant familia = Valor(Q_Grupos, "CODIGO_FAMILIA"), grupo = Valor(Q_Grupos, "CODIGO_GRUPO");
    db::Query q;
    // A group may go only when the supplier has no material left in it. The link table does not
    // hold family and group, so they are taken from the material itself. One row is enough to
    // refuse.
    q.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
                           "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL\n"
                           " WHERE MF.CODIGO_FORNECEDOR = :FORNECEDOR AND M.CODIGO_FAMILIA = :FAMILIA AND M.CODIGO_GRUPO = :GRUPO"
                           " LIMIT 1"_s);
    q.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    q.ParamByName(u"FAMILIA"_s).SetAsFloat(familia.toDouble());
    q.ParamByName(u"GRUPO"_s).SetAsFloat(grupo.toDouble());
    q.Open();
    if (!q.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"É necessario excluir os materiais! "_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    if (ui::Dialogs::MessageBox(u"Deseja excluir esta linha?"_s, u"Mensagem"_s, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // Reloads the list on the way out, also when the DELETE throws. It is declared after the
    // question, so answering no leaves the list and its position alone, and before the delete
    // query, so that query is gone by the time the reload runs.
    struct Reabre {
        TF_Entidade2_Fornecedor* f;
        ~Reabre() { f->AtualizaGridFamiliaGrupo(f->Codigo(), -1, -1); }
    } reabre{this};
    db::Query d;
    d.SQL().SetText(kTag + u" DELETE FROM KORVA_MAT.GRUPO_FORNECEDOR WHERE CODIGO_FORNECEDOR = :FORNECEDOR"
                           " AND CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO"_s);
    d.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    d.ParamByName(u"FAMILIA"_s).SetAsFloat(familia.toDouble());
    d.ParamByName(u"GRUPO"_s).SetAsFloat(grupo.toDouble());
    d.ExecSQL();
}

// Adds materials of the current group to the supplier: all that are missing, in one run, or a
// single one through the dialog, as the user answers.
void TF_Entidade2_Fornecedor::AdicionaMaterialClick()
{
    if (Q_Grupos.IsEmpty()) return;
    const double familia = Campo(Q_Grupos, "CODIGO_FAMILIA").AsFloat(), grupo = Campo(Q_Grupos, "CODIGO_GRUPO").AsFloat();
    const QString nomeFamilia = Campo(Q_Grupos, "NOME_FAMILIA").AsString(), nomeGrupo = Campo(Q_Grupos, "NOME_GRUPO").AsString();
    db::Query c;
    // JA is 1 when the supplier already has the material and null when not. The inner SELECT must
    // give at most one row for each material, as a second one would make the database refuse the
    // statement.
    c.SQL().SetText(kTag + u" SELECT M.NOME, M.CODIGO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA,\n"
                           "       (SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR MF WHERE MF.CODIGO_FORNECEDOR = :FORNECEDOR"
                           " AND MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL) JA\n"
                           "  FROM KORVA_MAT.MATERIAL M WHERE M.CODIGO_FAMILIA = :FAMILIA AND M.CODIGO_GRUPO = :GRUPO\n"
                           " ORDER BY M.CODIGO_MATERIAL"_s);
    c.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    c.ParamByName(u"FAMILIA"_s).SetAsFloat(familia);
    c.ParamByName(u"GRUPO"_s).SetAsFloat(grupo);
    c.Open();
    if (c.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"Não existe materiais cadastrados pertencentes a família %1 e grupo %2"_s.arg(nomeFamilia, nomeGrupo),
                                ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    struct Candidato {
        double material;
        QString unidade;
    };
    std::vector<Candidato> candidatos;
    // The candidates are collected before the first insert, so the commits in the loop below do
    // not touch a query that is still being read.
    for (c.First(); !c.Eof(); c.Next())
        if (Campo(c, "JA").IsNull()) candidatos.push_back({Campo(c, "CODIGO_MATERIAL").AsFloat(), Campo(c, "CODIGO_UNIDADE_MEDIDA").AsString()});
    if (candidatos.empty()) {
        ui::Dialogs::MessageDlg(u"Todos os materiais desta família/grupo já foram adicionados"_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    if (ui::Dialogs::MessageDlg(u"Deseja incluir todos os materiais pertencentes a família %1 e grupo %2 ?"_s.arg(nomeFamilia, nomeGrupo),
                                ui::MsgDlgType::Information, ui::mbYesNo) != ui::mrYes) {
        // One material at a time, in the dialog.
        modifica = false;
        // Any answer other than yes leads here, closing the question included. The material code
        // -1 with `true` asks the dialog for a new record.
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Material>(*this);
        ui::FreeAtExit libera(d);
        d->PreparaDetalhe(Codigo(), qint64(familia), qint64(grupo), -1, true);
        d->ShowModal();
        return;
    }
    // One commit per material; the list is refreshed once, at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every exit; Qt stacks override cursors, so a missing restore would
    // leave the wait cursor on for the whole program.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    db::Query ins;
    // The supplier's code for the material starts as our own code, so material 1234 gets "1234"
    // until someone changes it. The query is set up once and run again with new values for each
    // material.
    ins.SQL().SetText(kTag + u" INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR,"
                             " CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)\n"
                             "VALUES (NEXTVAL('korva_mat.sq_material_fornecedor'), :FORNECEDOR, :MATERIAL, :UNIDADE, :CODIGO)"_s);
    try {
        for (const Candidato& m : candidatos) {
            // A transaction already open is used for the first material, and the commit below ends
            // it together with whatever it held; from the second material on each has its own.
            if (!base.InTransaction()) base.StartTransaction();
            ins.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
            ins.ParamByName(u"MATERIAL"_s).SetAsFloat(m.material);
            ins.ParamByName(u"UNIDADE"_s).SetAsString(m.unidade);
            ins.ParamByName(u"CODIGO"_s).SetAsString(QString::number(qint64(m.material)));
            ins.ExecSQL();
            base.Commit();
        }
    } catch (...) {
        // Undoes only the material that failed. If the third of five fails, the first two stay
        // saved and the last two are not tried; the list is reloaded to show just that before the
        // error goes on to the caller.
        if (base.InTransaction()) base.Rollback();
        abreMateriais();
        throw;
    }
    abreMateriais();
}

void TF_Entidade2_Fornecedor::ModificaMaterialClick()
{
    if (Q_Grupos.IsEmpty() || Q_Materiais.IsEmpty()) return;
    // The row is remembered by position, as the reload loses the cursor. The dialog may have
    // changed the number of rows, so the position is used again only if it still exists.
    const int posicao = Q_Materiais.RecNo();
    {
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Material>(*this);
        ui::FreeAtExit libera(d);
        d->PreparaDetalhe(Codigo(), Campo(Q_Grupos, "CODIGO_FAMILIA").AsInteger(), Campo(Q_Grupos, "CODIGO_GRUPO").AsInteger(),
                          Campo(Q_Materiais, "CODIGO_MATERIAL").AsInteger(), false);
        // Set after the dialog has been prepared but before it is shown; AdicionaMaterialClick
        // sets the same flag to false for a new material.
        modifica = true;
        d->ShowModal();
    }
    abreMateriais();
    if (posicao > 0 && posicao <= Q_Materiais.RecordCount()) Q_Materiais.SetRecNo(posicao);
}

void TF_Entidade2_Fornecedor::AdicionaTodosClick()
{
    // The groups to be added need the supplier's code, so a new or changed supplier is saved
    // first, and a refused save keeps the dialog from opening.
    if (!SalvaAntes()) return;
    auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Grupo_Adiciona>(*this);
    ui::FreeAtExit libera(d);
    d->ShowModal();
}

void TF_Entidade2_Fornecedor::ExcluiMaterialClick()
{
    if (ui::Dialogs::MessageDlg(u"Deseja excluir o(s) registro(s)?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Gives the record numbers of the marked rows, not their codes, so the loop below has to visit
    // each row to read its code. The list must not be reloaded between the two.
    const QList<int> linhas = ui::SelectedRecords(*GridMateriais);
    if (linhas.isEmpty()) {
        ui::Dialogs::MessageDlg(u"ATENÇÃO: É necessário selecionar o(s) materiais(es) !"_s, ui::MsgDlgType::Information, ui::mbOK);
        GridMateriais->setFocus();
        return;
    }
    // The codes go as one bound array.
    QStringList codigos;
    for (int r : linhas) {
        Q_Materiais.SetRecNo(r);
        codigos << QString::number(Campo(Q_Materiais, "CODIGO_MATERIAL").AsInteger());
    }
    db::Query d;
    d.SQL().SetText(kTag + u" DELETE FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = :FORNECEDOR"
                           " AND CODIGO_MATERIAL = ANY(CAST(:MATERIAIS AS bigint[]))"_s);
    d.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    // Three marked rows become the text "{101,205,330}", which the statement casts to a bigint
    // array. One DELETE thus removes them all, and a failure removes none.
    d.ParamByName(u"MATERIAIS"_s).SetAsString(u"{"_s + codigos.join(u","_s) + u"}"_s);
    d.ExecSQL();
    abreMateriais();
}

void TF_Entidade2_Fornecedor::FormCreate()
{
    TF_Entidade2_Papel::FormCreate();
    // Needs the supplier row that the base class has prepared, as the lists take their parameter
    // from its code; for this reason the base call comes first.
    abreListas();
    PageControl1->SetActivePage(TS_Informacoes);
}

void TF_Entidade2_Fornecedor::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    TF_Entidade2_Detalhe& hub = Hub();
    // The RG issuer and the INSS number are shown for natural persons only, judged by the partner
    // in the hub. A field's label is looked up separately and may not exist, so it is tested
    // before use.
    const bool fisica = Campo(hub.qryEntidade, "TIPO_ENTIDADE").AsString() == u"F"_s;
    for (const char* n : {"edtOrgaoEmissor", "edtInss"}) {
        Informacoes->controle(QString::fromLatin1(n))->setVisible(fisica);
        if (auto* r = Informacoes->rotulo(QString::fromLatin1(n))) r->setVisible(fisica);
    }
    // The CBO needs two things: the payroll in use by the company and "F" as the person type, this
    // time read from the supplier's own row.
    const bool sefip = ParametroSistema(u"UTILIZA_FOLHA_PAGAMENTO"_s).toInt() == 1 && texto(Q_Papel, "TIPO_PESSOA") == u"F"_s;
    Informacoes->controle(u"edtCbo"_s)->setVisible(sefip);
    if (auto* r = Informacoes->rotulo(u"edtCbo"_s)) r->setVisible(sefip);
    // The warehouse tab is for companies whose line of business is "AGRI", compared without regard
    // to case.
    PageControl1->SetTabVisible(TS_Armazem, RamoAtividadeEmpresa(EmpresaAtual().toDouble()).toUpper() == u"AGRI"_s);
    // With an inactive hub nothing below runs, so this method does not switch any control on.
    if (!hub.Ativa()) return;
    tipoFornecedorMudou();
    // Wider than the rule applied when the bank changes: a stored agency keeps its control open
    // even without a bank name, so that it can still be corrected or removed.
    Habilita(Pagamento->controle(u"edtAgencia"_s), !Campo(Q_Papel, "DESCRICAO_BANCO").AsString().isEmpty() ||
                                                      !texto(Q_Papel, "CODIGO_AGENCIA").isEmpty());
    if (!texto(Q_Papel, "TIPO_CHAVE").isEmpty()) {
        const QString tipo = texto(Q_Papel, "TIPO_CHAVE");
        // The same limits as in tipoChaveMudou, "01" and "03" both giving 14, but without its
        // clearing of the key. With no type stored the limit is left as it was.
        tamanhoChave_ = tipo == u"02"_s ? 77 : tipo == u"04"_s ? 32 : 14;
        edtChavePix->setMaxLength(tamanhoChave_);
    }
}

void TF_Entidade2_Fornecedor::AtualizaGrava()
{
    // A new row that nobody has touched cannot be saved by the button: otherwise merely opening
    // the form for a partner would offer to make him a supplier.
    B_Grava->setEnabled(Pendente() && (Q_Papel.State() != db::DataSetState::Insert || Q_Papel.Modified()));
}

// Ties the edit and delete actions of a list to whether it has a row. The source and the list are
// captured by reference and must outlive the link; in this form the sources are members.
void TF_Entidade2_Fornecedor::seguePorLinhas(db::CallbackLink& elo, db::DataSource& fonte, ListaDependente& lista)
{
    elo.OnEvent = [this, &fonte, &lista](db::DataEvent e, db::Field*) {
        // Only opening or closing, a changed row set and a changed state can alter the answer;
        // other events, such as moving through the rows, are ignored.
        if (e != db::DataEvent::ActiveChange && e != db::DataEvent::DataSetChange && e != db::DataEvent::StateChange) return;
        db::DataSet* q = fonte.dataSet();
        // The hub's global pointer is tested before Hub() is used, because events may still come
        // while the hub is closing.
        const bool linhas = q && q->Active() && !q->IsEmpty() && F_Entidade2_Detalhe && Hub().Ativa();
        for (QObject* c : {static_cast<QObject*>(lista.Modifica), static_cast<QObject*>(lista.Exclui)})
            static_cast<QWidget*>(c)->setEnabled(linhas);
        // The menu entries get the same state as the buttons, so neither offers what the other
        // denies.
        lista.Modifica1->setEnabled(linhas);
        lista.Exclui1->setEnabled(linhas);
    };
    // The link is attached last, with its handler already in place, so no event of the source is
    // missed.
    elo.SetDataSource(&fonte);
}

void TF_Entidade2_Fornecedor::B_GravaClick(QObject* sender)
{
    SetActiveControl(nullptr);
    // The Pix key is checked by its text before the save begins; a mismatch keeps the form open.
    if (!VerificaChavePix()) return;
    bool ok = false;
    try {
        ok = GravaComMensagem();
    } catch (const platform::Abort&) {
        // A refused post has already shown its message, so the form just stays open for
        // correction. The form closes only after a save that reports success.
        return;
    }
    if (ok) SetModalResult(ui::mrOk);
    (void)sender;
}

// ---- the occurrence dialog ---------------------------------------------------------

TF_Entidade2_Fornecedor_Ocorrencia::TF_Entidade2_Fornecedor_Ocorrencia(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetailGrid2(&fornecedor), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_Fornecedor_Ocorrencia"_s);
    SetCaption(u"Fornecedor Ocorrência"_s);
    F_Entidade2_Fornecedor_Ocorrencia = this;
    // The dialog has no query of its own: it shows the current row of the supplier form's
    // occurrence list. Number, users and dates are display only, and the text is the one thing
    // that can be edited.
    Campos = std::make_unique<LinhasCampos>(Client(), &fornecedor.DS_Ocorrencia, std::initializer_list<CampoTela>{
        {.rotulo = u"Número"_s, .campo = u"ID_OCORRENCIA_FORNECEDOR"_s, .tipo = TipoCampo::Exibe, .nome = u"lblNumero"_s, .largura = 90},
        {.rotulo = u"Criação"_s, .campo = u"USUARIO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblCriacao"_s, .largura = 140},
        {.rotulo = u"Data"_s, .campo = u"DATA_CRIACAO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblDataCriacao"_s, .largura = 100,
         .mesmaLinha = true},
        {.rotulo = u"Baixado"_s, .campo = u"USUARIO_LEITURA"_s, .tipo = TipoCampo::Exibe, .nome = u"lblBaixado"_s, .largura = 140},
        {.rotulo = u"Data"_s, .campo = u"DATA_LEITURA"_s, .tipo = TipoCampo::Exibe, .nome = u"lblDataLeitura"_s, .largura = 100,
         .mesmaLinha = true},
        {.rotulo = u"Ocorrência"_s, .campo = u"HISTORICO"_s, .tipo = TipoCampo::Memo, .nome = u"mmHistorico"_s},
    });
    // The client area may have its layout already: the rows go into it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // The fields above the text take no input, so the text is named as the first stop for the
    // keyboard.
    FirstTabField = Campos->controle(u"mmHistorico"_s);
    resize(560, 360);
}

TF_Entidade2_Fornecedor_Ocorrencia::~TF_Entidade2_Fornecedor_Ocorrencia()
{
    if (F_Entidade2_Fornecedor_Ocorrencia == this) F_Entidade2_Fornecedor_Ocorrencia = nullptr;
}

void TF_Entidade2_Fornecedor_Ocorrencia::FormShow()
{
    TF_DetailGrid2::FormShow();
    // A read occurrence keeps its text.
    auto* memo = Campos->get<ui::DBMemo>("mmHistorico");
    // Once a reader is recorded in USUARIO_LEITURA the text is locked. The focus is given only to
    // an enabled text.
    memo->setEnabled(framework::Vazio(Valor(f_.Q_Ocorrencia, "USUARIO_LEITURA")));
    if (memo->isEnabled()) memo->setFocus();
}

// ---- the group dialog ---------------------------------------------------------------

TF_Entidade2_Fornecedor_Grupo::TF_Entidade2_Fornecedor_Grupo(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetalheProprio(&fornecedor, Q_Grupo), DS_Grupo(&Q_Grupo), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_Fornecedor_Grupo"_s);
    SetCaption(u"Família/Grupo"_s);
    F_Entidade2_Fornecedor_Grupo = this;
    B_Novo->setVisible(true);
    const QString tag = u"/*PRG # 4373*/"_s;
    // Reads one row by its full key, supplier, family and group. The dialog works on this query of
    // its own, so a cancelled edit does not disturb the supplier's list behind it.
    Q_Grupo.SQL().SetText(tag + u" SELECT CODIGO_FORNECEDOR, CODIGO_FAMILIA, CODIGO_GRUPO FROM KORVA_MAT.GRUPO_FORNECEDOR\n"
                                " WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO"_s);
    Q_Grupo.SetCachedUpdates(true);
    Q_Grupo.SetUpdateObject(&Upd_Grupo);
    Upd_Grupo.InsertSQL().SetText(tag + u" INSERT INTO KORVA_MAT.GRUPO_FORNECEDOR (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_FORNECEDOR)\n"
                                        "VALUES (:CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_FORNECEDOR)"_s);
    // Family and group are both the data and the key, so the new values are set where the old ones
    // match: changing group 5 to 7 sets CODIGO_GRUPO to 7 where it was 5. A WHERE on the new
    // values would look for a row that does not exist yet.
    Upd_Grupo.ModifySQL().SetText(tag + u" UPDATE KORVA_MAT.GRUPO_FORNECEDOR SET CODIGO_FAMILIA = :CODIGO_FAMILIA,"
                                        " CODIGO_GRUPO = :CODIGO_GRUPO\n WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA"
                                        " AND CODIGO_GRUPO = :OLD_CODIGO_GRUPO AND CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s);
    Upd_Grupo.DeleteSQL().SetText(tag + u" DELETE FROM KORVA_MAT.GRUPO_FORNECEDOR WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA"
                                        " AND CODIGO_GRUPO = :OLD_CODIGO_GRUPO AND CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s);
    // The supplier's code is not on the screen; it comes from fornecedor_, which PreparaDetalhe
    // must have set before a record is started.
    Q_Grupo.OnNewRecord = [this](db::DataSet& q) { Campo(q, "CODIGO_FORNECEDOR").SetAsFloat(double(fornecedor_)); };
    // Pairs a database constraint with the text the user sees when it is violated, so a repeated
    // family and group is explained in plain words.
    MensagensRestricao = {{u"mat0148_0005"_s, u"Esta família e este grupo de materiais já estão cadastrados."_s}};
    // The family search lists all families by name and takes no search word. The group field has
    // its own lookup and search because both depend on the family chosen above it.
    Campos = std::make_unique<LinhasCampos>(Client(), &DS_Grupo, std::initializer_list<CampoTela>{
        {.rotulo = u"Família"_s, .campo = u"CODIGO_FAMILIA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtFamilia"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT NOME \"Familia\", CODIGO_FAMILIA \"Código\" FROM KORVA_MAT.FAMILIA ORDER BY NOME"_s,
                    .tabela = u"KORVA_MAT.FAMILIA"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_FAMILIA"_s, .porPalavra = false}},
        {.rotulo = u"Grupo"_s, .campo = u"CODIGO_GRUPO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtGrupo"_s, .largura = 70,
         .codigo = {.busca = [this](const QVariant& v) {
                        db::Query q;
                        // The name is looked up by family and group together, as the group code
                        // alone would not say which family's group is meant. An empty answer means
                        // that the pair does not exist.
                        q.SQL().SetText(u"SELECT NOME FROM KORVA_MAT.GRUPO WHERE CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO"_s);
                        q.ParamByName(u"FAMILIA"_s).SetAsFloat(Campo(Q_Grupo, "CODIGO_FAMILIA").AsFloat());
                        q.ParamByName(u"GRUPO"_s).SetAsFloat(v.toDouble());
                        q.Open();
                        return q.IsEmpty() ? QString() : Campo(q, "NOME").AsString();
                    },
                    .pesquisar = [this]() -> QVariant {
                        // Without a family there is nothing to filter the groups by, so the user
                        // is sent back to that field and the search gives no value.
                        if (framework::Vazio(Valor(Q_Grupo, "CODIGO_FAMILIA"))) {
                            ui::Dialogs::MessageBox(u"O código da família não é válido."_s, u"Mensagem"_s,
                                                    ui::MB_OK | ui::MB_ICONINFORMATION);
                            Campos->controle(u"edtFamilia"_s)->setFocus();
                            return {};
                        }
                        // The shared search form is driven directly here, because the statement
                        // needs a :FAMILIA parameter bound before it opens. The query is closed
                        // before its text is replaced.
                        auto* p = F_PesquisaGlobal;
                        p->Query.Close();
                        p->Query.SQL().SetText(u"SELECT NOME \"Grupo\", CODIGO_GRUPO \"Código\" FROM KORVA_MAT.GRUPO"
                                               " WHERE CODIGO_FAMILIA = :FAMILIA ORDER BY CODIGO_GRUPO"_s);
                        p->Query.ParamByName(u"FAMILIA"_s).SetAsFloat(Campo(Q_Grupo, "CODIGO_FAMILIA").AsFloat());
                        // The code is the second column of this SELECT, and it is the value the
                        // field needs back.
                        p->ResultField = 2;
                        p->WordSearch = false;
                        return p->Open();
                    }}},
    });
    // The client area may have its layout already: the rows go into it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(480, 170);
}

TF_Entidade2_Fornecedor_Grupo::~TF_Entidade2_Fornecedor_Grupo()
{
    Q_Grupo.Close();
    if (F_Entidade2_Fornecedor_Grupo == this) F_Entidade2_Fornecedor_Grupo = nullptr;
}

// Must run before ShowModal. An edit passes the codes of an existing row; an insert passes -1 for
// both, finds nothing and starts a new record.
void TF_Entidade2_Fornecedor_Grupo::PreparaDetalhe(qint64 fornecedor, qint64 familia, qint64 grupo, bool insere)
{
    // Stored before the Insert below, because the new-record handler takes the supplier from this
    // member.
    fornecedor_ = fornecedor;
    Q_Grupo.Close();
    Q_Grupo.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(fornecedor));
    Q_Grupo.ParamByName(u"FAMILIA"_s).SetAsFloat(double(familia));
    Q_Grupo.ParamByName(u"GRUPO"_s).SetAsFloat(double(grupo));
    Q_Grupo.Open();
    if (insere) Q_Grupo.Insert();
    // The names beside the two codes are refreshed by hand, so that they match the row just
    // loaded.
    for (const char* n : {"edtFamilia", "edtGrupo"})
        if (CampoCodificado* c = Campos->codificado(QString::fromLatin1(n))) c->Atualiza();
}

bool TF_Entidade2_Fornecedor_Grupo::GravaGrupoFornecedor()
{
    GravaLinha(Q_Grupo);
    // The supplier's list is reloaded at each save and placed on the saved pair, so a dialog kept
    // open for several groups shows each of them behind it.
    f_.AtualizaGridFamiliaGrupo(fornecedor_, Campo(Q_Grupo, "CODIGO_FAMILIA").AsInteger(), Campo(Q_Grupo, "CODIGO_GRUPO").AsInteger());
    // True is the only answer, so a failed save can be reported to the caller only by an
    // exception.
    return true;
}

void TF_Entidade2_Fornecedor_Grupo::B_GravaClick(QObject*)
{
    SetActiveControl(nullptr);
    // The dialog closes only when the save succeeds; otherwise it stays open with what was typed.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

// The number 3 is the role under which the form is opened, the same one its constructor passes to
// the base class; the two must agree.
void RegistraFornecedor() { RegistraPapel(3, AbreFormulario<TF_Entidade2_Fornecedor>()); }

} // namespace korva::partners
