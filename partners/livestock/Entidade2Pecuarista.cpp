/*
 * Edits the rancher role of a partner on four pages: the role's own data, signature cards,
 * documents and suspension processes. The three lists hang on the rancher's ID_PECUARISTA, so code
 * that adds a child row first stores the rancher through GravaPecuaristaAntes. Writes run in the
 * hub's transaction under savepoints; cards are the exception and commit it at once. Validation
 * sits in the BeforePost handlers, which stop a post by throwing. A separate dialog edits the
 * document row through the same query as the grid, and RetornoNicePlanet fetches the result PDF of
 * a document.
 */
#include "partners/livestock/Entidade2Pecuarista.h"

#include "framework/Controles.h"
#include "framework/EntryGrid.h"
#include "framework/Globais.h"
#include "framework/ListaDependente.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/docs/Documentos.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <functional>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

TF_Entidade2_Pecuarista* F_Entidade2_Pecuarista = nullptr;
TF_EntidadePecuaristaDocumentos* F_EntidadePecuaristaDocumentos = nullptr;

namespace {

const QString kTag = u"/*PRG# 7348*/"_s;

// A page's list with its buttons in a column at its right.
struct BotaoPagina {
    // Address of the form's member that receives the new button, so the member is set as soon as
    // listaComBotoes returns.
    ui::SpeedButton** botao;
    QString nome, caption, glyph;
    std::function<void()> clique;
};
// Creates each button, stores it in the member its entry points to and lays the column beside the
// list. The click action is copied into the button, because the initializer list is gone once the
// call ends.
void listaComBotoes(QWidget* pagina, QWidget* lista, int largura, std::initializer_list<BotaoPagina> botoes)
{
    auto* b = ColunaBotoes({});
    for (const BotaoPagina& x : botoes) {
        *x.botao = Botao(pagina, x.nome, x.caption, x.glyph, largura);
        (*x.botao)->OnClick = [clique = x.clique](QObject*) { clique(); };
        // Inserting at count() - 1 puts the button just before the last item of the column, so
        // that item stays at the bottom. With one item there at first, the buttons go to positions
        // 0, 1 and 2, in the order of the list.
        b->insertWidget(b->count() - 1, *x.botao);
    }
    ListaComBotoes(pagina, lista, b);
}

// Shared by the insert and the update. The key must stay first, since altera() drops the first
// entry; a column added here is written by both statements and needs a field of the same name in
// the row.
const QStringList kColunas = {u"ID_PECUARISTA"_s,       u"ID_ENTIDADE"_s,        u"CPF_CNPJ"_s,
                              u"CNPJ"_s,                u"POSSUI_CNPJ"_s,        u"UTILIZA_CNPJ_SEFAZ"_s,
                              u"TIPO_PESSOA"_s,         u"PREVIDENCIA_CONTRIBUICAO"_s, u"DESTACA_FUNRURAL"_s,
                              u"INCIDENCIA_FUNRURAL"_s, u"ALIQUOTA_FUNRURAL"_s,  u"NR_LOTE_INICIAL"_s,
                              u"NR_LOTE_FINAL"_s};

// Gives the value expression of a column: a parameter named after it, as in :CNPJ. The social
// security option alone falls back to '1' when the row holds null, on insert and on update.
QString parametro(const QString& c)
{
    return c == u"PREVIDENCIA_CONTRIBUICAO"_s ? u"COALESCE(:PREVIDENCIA_CONTRIBUICAO, '1')"_s : u":"_s + c;
}

QString insere() { return SqlInserePapel(kTag, u"KORVA_PEC.PECUARISTA"_s, kColunas, parametro); }
// mid(1) leaves ID_PECUARISTA out of the assigned columns; it is passed separately as the key that
// finds the row.
QString altera() { return SqlAlteraPapel(kTag, u"KORVA_PEC.PECUARISTA"_s, kColunas.mid(1), u"ID_PECUARISTA"_s, parametro); }

void informa(const QString& texto) { ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Information, ui::mbOK); }

void atencao(const QString& texto) { ui::Dialogs::MessageBox(texto, u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING); }

// The page is brought forward first, because a control on a hidden page cannot take the keyboard
// focus. A null or disabled control leaves just the page change.
void focaEm(ui::PageControl* paginas, ui::TabSheet* aba, QWidget* w)
{
    paginas->SetActivePage(aba);
    if (w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

} // namespace

// ---- the result file ---------------------------------------------------------------------------

int RetornoNicePlanet::TempoLimiteMs = 20000;
// 20 * 1024 * 1024 is 20971520 bytes. A body of exactly that size is still accepted.
qint64 RetornoNicePlanet::TamanhoMaximo = 20 * 1024 * 1024;

// Returns the bytes of the PDF or throws; there is no empty result to test for. Each failure
// carries the same message for the user, with the cause in the technical part: the address, the
// transport error or the details of the reply.
QByteArray RetornoNicePlanet::Baixa(const QString& endereco)
{
    const QString falha = u"Falha ao baixar o arquivo de retorno."_s;
    // Surrounding blanks are removed first, because strict parsing rejects a malformed address
    // instead of repairing it.
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty()) throw platform::Error(falha, endereco);
    platform::net::HttpRequest r;
    r.url = url;
    // One limit serves both the wait for the connection and the silence during the transfer. A
    // slow download that keeps sending may therefore take longer than 20 seconds in all.
    r.connectTimeoutMs = TempoLimiteMs;
    r.idleTimeoutMs = TempoLimiteMs;
    platform::net::HttpReply resposta;
    try {
        resposta = platform::net::HttpClient().send(r);
    } catch (const platform::Error& e) {
        // Rethrown under the common message, keeping the technical text of the original error.
        throw platform::Error(falha, e.technical());
    }
    const QByteArray tipo = resposta.header("Content-Type").trimmed().toLower();
    // Both the header and the content must agree. "application/pdf; charset=binary" passes, and so
    // does a missing header, but the body has to begin with %PDF- in each case. An HTML error page
    // sent with status 200 is refused here.
    const bool pdf = (tipo.isEmpty() || tipo.startsWith("application/pdf")) && resposta.body.startsWith("%PDF-");
    if (resposta.status != 200 || !pdf || resposta.body.size() > TamanhoMaximo)
        throw platform::Error(falha, u"HTTP %1, %2 bytes, %3"_s.arg(resposta.status).arg(resposta.body.size()).arg(QString::fromLatin1(tipo)));
    return resposta.body;
}

// ---- the form -----------------------------------------------------------------------------------

TF_Entidade2_Pecuarista::TF_Entidade2_Pecuarista(QWidget* owner)
    : TF_Entidade2_Papel(owner, 5), Q_Pecuarista(Q_Papel), DS_Previdencia(&Q_Previdencia), DS_TiposDocumento(&Q_TiposDocumento),
      DS_Resultados(&Q_Resultados), DS_CartaoAssinatura(&Q_CartaoAssinatura), DS_Documentos(&Q_Documentos),
      DS_Processos(&Q_Processos)
{
    setObjectName(u"F_Entidade2_Pecuarista"_s);
    SetCaption(u"Entidade Pecuarista"_s);
    F_Entidade2_Pecuarista = this;
    // Called before the handlers below are set. The base gets the four statements and the rule for
    // new rows, and works on Q_Papel, which Q_Pecuarista merely refers to.
    Declara({.sql = kTag + u" SELECT P.* FROM KORVA_PEC.PECUARISTA P WHERE P.ID_ENTIDADE = :ID_ENTIDADE"_s,
             .insere = insere(),
             .altera = altera(),
             .exclui = kTag + u" DELETE FROM KORVA_PEC.PECUARISTA WHERE ID_PECUARISTA = :OLD_ID_PECUARISTA"_s,
             .identidade = {},
             .novaLinha = [](db::DataSet& q, const TEntidade& e) {
                 // Also run by the save on a row still in insert: only what is missing.
                 auto padrao = [&q](const char* c, const QVariant& v) {
                     if (Campo(q, c).IsNull()) Campo(q, c).SetValue(v);
                 };
                 padrao("ID_PECUARISTA", ProximoSequencial(u"KORVA_PEC.SQ_PECUARISTA"_s));
                 padrao("CPF_CNPJ", e.CGC);
                 // The rate stays empty until the row is stored (validaPecuarista gives it its 0), as every value of a row
                 // not stored yet shows.
                 for (const char* c : {"DESTACA_FUNRURAL", "POSSUI_CNPJ", "UTILIZA_CNPJ_SEFAZ", "NR_LOTE_INICIAL", "NR_LOTE_FINAL"})
                     padrao(c, 0);
                 padrao("INCIDENCIA_FUNRURAL", u"R"_s);
                 padrao("PREVIDENCIA_CONTRIBUICAO", u"1"_s);
                 // Only F and J are taken over from the partner; another value becomes F. The
                 // choices A and C on the data page are thus never set by this default.
                 padrao("TIPO_PESSOA", e.TipoPessoa == u"F"_s || e.TipoPessoa == u"J"_s ? e.TipoPessoa : u"F"_s);
             }});
    // Labels and masks depend on the hub's current partner, so they are set again on each opening
    // of the query.
    Q_Pecuarista.AfterOpen = [this](db::DataSet&) { aposAbrir(); };
    Q_Pecuarista.BeforePost = [this](db::DataSet&) { validaPecuarista(); };

    // Read once, when the form is built. Showing the lots box, the form's height and the lot
    // checks all use this copy, so they agree for the life of the form.
    lotesReservados_ = ParametroSistema(u"LOTES_ABATE_MANUAL_RESERVADOS"_s).toInt() == 1;
    PageControl1 = CriaPaginas();
    criaDados();
    criaCartoes();
    criaDocumentos();
    criaProcessos();
    PageControl1->SetActivePage(tsDados);
    // The dialog takes this form by reference and binds its fields to the document source here, so
    // it may not outlive the form.
    Documentos = ui::Form::Create<TF_EntidadePecuaristaDocumentos>(*this);
    // Wide enough for the documents' seven columns.
    resize(1180, 520);
}

TF_Entidade2_Pecuarista::~TF_Entidade2_Pecuarista()
{
    // The dialog goes first, while the queries and data sources its fields are bound to still
    // exist.
    if (Documentos) Documentos->Free();
    Q_Processos.Close();
    Q_Documentos.Close();
    Q_CartaoAssinatura.Close();
    Q_Papel.Close();
    // Left alone if a newer instance has replaced this one in the global pointer.
    if (F_Entidade2_Pecuarista == this) F_Entidade2_Pecuarista = nullptr;
}

void TF_Entidade2_Pecuarista::criaDados()
{
    tsDados = PageControl1->AddSheet(u"tsDados"_s, u"Dados"_s);
    auto* v = new QVBoxLayout(tsDados);
    gbLotes = new ui::GroupBox(u"Lotes Abates Reservados"_s, tsDados);
    gbLotes->setObjectName(u"gbLotes"_s);
    Lotes = std::make_unique<LinhasCampos>(gbLotes, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Lotes do"_s, .campo = u"NR_LOTE_INICIAL"_s, .nome = u"edtLoteInicial"_s, .largura = 100, .direita = true},
        {.rotulo = u"ao"_s, .campo = u"NR_LOTE_FINAL"_s, .nome = u"edtLoteFinal"_s, .largura = 100, .mesmaLinha = true,
         .direita = true},
    });
    v->addWidget(gbLotes);

    // This mask is the starting value for both document fields; aposAbrir replaces it according to
    // the partner's legal form and the country.
    const QString cnpj = Campo(Hub().Q_ConfigKorva, "MASCARA_CNPJ").AsString();
    Documento = std::make_unique<LinhasCampos>(tsDados, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"CPF/CNPJ"_s, .campo = u"CPF_CNPJ"_s, .nome = u"edtCpfCnpj"_s, .largura = 170, .mascara = cnpj,
         .nomeRotulo = u"lblDocumento"_s},
    });
    v->addLayout(Documento->layout());
    edtCpfCnpj = Documento->get<ui::DBMaskEdit>("edtCpfCnpj");
    lblDocumento = Documento->rotulo(u"edtCpfCnpj"_s);

    // This box edits the CNPJ column, a field apart from CPF_CNPJ above. Its first mark,
    // POSSUI_CNPJ, also decides whether validaPecuarista checks the number.
    gbCnpj = new ui::GroupBox(u" CNPJ "_s, tsDados);
    gbCnpj->setObjectName(u"gbCnpj"_s);
    Cnpj = std::make_unique<LinhasCampos>(gbCnpj, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"CNPJ"_s, .campo = u"CNPJ"_s, .nome = u"edtCnpj"_s, .largura = 170, .mascara = cnpj},
        {.rotulo = u"Utilizar na Emissão da Contra Nota "_s, .campo = u"POSSUI_CNPJ"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbPossuiCnpj"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Utilizar na Validação de Chave de Acesso no Recebimento de Animais"_s, .campo = u"UTILIZA_CNPJ_SEFAZ"_s,
         .tipo = TipoCampo::Marca, .nome = u"cbUtilizaCnpjSefaz"_s, .valores = {u"1"_s, u"0"_s}},
    });
    edtCnpj = Cnpj->get<ui::DBMaskEdit>("edtCnpj");
    v->addWidget(gbCnpj);

    // Only the text is set here. FormShow closes and opens the query, so the list is read afresh
    // at each showing.
    Q_Previdencia.SQL().SetText(u"SELECT CODIGO, DESCRICAO FROM KORVA_PEC.V_INDICADOR_AQUISICAO_PEC ORDER BY CODIGO"_s);
    Dados = std::make_unique<LinhasCampos>(tsDados, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Tipo Pessoa"_s, .campo = u"TIPO_PESSOA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgTipoPessoa"_s,
         .itens = {u"Pessoa Jurídica Agropecuária"_s, u"Pessoa Jurídica Cooperativa"_s, u"Pessoa Física"_s,
                   u"Pessoa Jurídica em Geral"_s},
         .valores = {u"A"_s, u"C"_s, u"F"_s, u"J"_s}, .colunas = 2},
        {.rotulo = u"Previdência"_s, .campo = u"PREVIDENCIA_CONTRIBUICAO"_s, .tipo = TipoCampo::ListaDados,
         .nome = u"cbPrevidencia"_s, .fonteLista = &DS_Previdencia, .chaveLista = u"CODIGO"_s, .exibeLista = u"DESCRICAO"_s},
    });
    v->addLayout(Dados->layout());

    gbFunrural = new ui::GroupBox(u"Funrural"_s, tsDados);
    gbFunrural->setObjectName(u"gbFunrural"_s);
    Funrural = std::make_unique<LinhasCampos>(gbFunrural, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Destaca Funrural"_s, .campo = u"DESTACA_FUNRURAL"_s, .tipo = TipoCampo::Marca, .nome = u"cbDestacaFunrural"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Incidência"_s, .campo = u"INCIDENCIA_FUNRURAL"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgIncidencia"_s,
         .itens = {u"Incidência sobre Receita de Comercialização"_s, u"Incidência sobre Folha de Pagamento"_s},
         .valores = {u"R"_s, u"F"_s}},
        {.rotulo = u"Reter na Fonte"_s, .campo = u"ALIQUOTA_FUNRURAL"_s, .tipo = TipoCampo::Valor, .nome = u"edtAliquota"_s,
         .largura = 90, .sufixo = u"%"_s, .direita = true},
    });
    cbDestacaFunrural = Funrural->get<ui::DBCheckBox>("cbDestacaFunrural");
    rgIncidencia = Funrural->get<ui::DBRadioGroup>("rgIncidencia");
    edtAliquota = Funrural->get<ui::DBCurrencyEdit>("edtAliquota");
    // Both controls pass the state of the check box, since habilitaFunrural reads the incidence
    // from the row itself. Passing the radio choice would confuse the two conditions.
    cbDestacaFunrural->OnClick = [this](QObject*) { habilitaFunrural(cbDestacaFunrural->Checked()); };
    rgIncidencia->OnClick = [this](QObject*) { habilitaFunrural(cbDestacaFunrural->Checked()); };
    v->addWidget(gbFunrural);
    v->addStretch(1);
}

void TF_Entidade2_Pecuarista::criaCartoes()
{
    tsCartao = PageControl1->AddSheet(u"tsCartao"_s, u"Cartão Assinatura"_s);
    // The file itself is not selected, so listing the cards does not load their contents.
    // AbreCartaoAssinatura reads the one file it needs.
    Q_CartaoAssinatura.SQL().SetText(
        kTag + u" SELECT ID_PECUARISTA_ASSINATURA, ID_PECUARISTA, USUARIO, DATA_INCLUSAO, DATA_VIGENCIA, CARTAO_ASSINATURA_NOME\n"
               "  FROM KORVA_PEC.PECUARISTA_ASSINATURA WHERE ID_PECUARISTA = :ID_PECUARISTA ORDER BY DATA_INCLUSAO"_s);
    Q_CartaoAssinatura.SetCachedUpdates(true);
    // Just insert and delete statements are given. The two later changes to a card, its closing
    // date and its file, are made by separate UPDATEs in IncluiCartaoAssinatura.
    Q_CartaoAssinatura.SetUpdateObject(&Upd_CartaoAssinatura);
    Upd_CartaoAssinatura.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_PEC.PECUARISTA_ASSINATURA (ID_PECUARISTA_ASSINATURA, ID_PECUARISTA, USUARIO, DATA_INCLUSAO,"
               " DATA_VIGENCIA, CARTAO_ASSINATURA_NOME)\nVALUES (:ID_PECUARISTA_ASSINATURA, :ID_PECUARISTA, :USUARIO,"
               " :DATA_INCLUSAO, :DATA_VIGENCIA, :CARTAO_ASSINATURA_NOME)"_s);
    Upd_CartaoAssinatura.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_PEC.PECUARISTA_ASSINATURA WHERE ID_PECUARISTA_ASSINATURA = :OLD_ID_PECUARISTA_ASSINATURA"_s);
    grdCartao = GradeLista(tsCartao, u"grdCartao"_s, &DS_CartaoAssinatura,
                           {{u"DATA_INCLUSAO"_s, u"Data Inclusão"_s, 150},
                            {u"DATA_VIGENCIA"_s, u"Data Vigência"_s, 150},
                            {u"USUARIO"_s, u"Usuário"_s, 100},
                            {u"CARTAO_ASSINATURA_NOME"_s, u"Nome do Arquivo"_s, 240}});
    // ColumnField may return null for a column without a field, in which case the click does
    // nothing. Otherwise the list is sorted by the field of the clicked title.
    grdCartao->OnTitleClick = [this](ui::DBGrid& g, int c) {
        if (db::Field* f = g.ColumnField(c))
            ReordenaLinhas(Q_CartaoAssinatura, u"ORDER BY %1"_s.arg(f->FieldName()), MarcadorWhere::SemMarcadorOrderBy);
    };
    listaComBotoes(tsCartao, grdCartao, 240,
                   {{&btnIncluiCartao, u"btnIncluiCartao"_s, u"Inclui Cartão de Assinatura"_s, u"novo"_s,
                     [this] { IncluiCartaoAssinatura(); }},
                    {&btnVisualizaCartao, u"btnVisualizaCartao"_s, u"Visualizar Cartão de Assinatura"_s, u"localiza"_s,
                     [this] { AbreCartaoAssinatura(); }},
                    {&btnExcluiCartao, u"btnExcluiCartao"_s, u"Exclui Cartão de Assinatura"_s, u"exclui"_s,
                     [this] { ExcluiCartaoAssinatura(); }}});
}

void TF_Entidade2_Pecuarista::criaDocumentos()
{
    tsDocumentos = PageControl1->AddSheet(u"tsDocumentos"_s, u"Documentos"_s);
    Q_TiposDocumento.SQL().SetText(u"SELECT CODIGO, CODIGO || '-' || DESCRICAO DESCRICAO FROM KORVA_PEC.V_TIPO_DOC_PECUARISTA_SMGEO"
                                   " ORDER BY CODIGO"_s);
    Q_Resultados.SQL().SetText(u"SELECT CODIGO, DESCRICAO FROM KORVA_PEC.V_RESULT_DOC_PECUARISTA_SMGEO ORDER BY CODIGO"_s);
    // Rows marked EXCLUIDO stay in the table but are never listed. The type is joined strictly, so
    // a document needs a type known to the view; the result is joined loosely because only type 1
    // requires one.
    Q_Documentos.SQL().SetText(
        kTag + u" SELECT D.ID_PECUARISTA_DOCUMENTOS, D.ID_PECUARISTA, D.DESCRICAO, D.TIPO, D.DATA_VALIDADE, D.RESULTADO,\n"
               "       D.DATA_EMISSAO_CERTIDAO, D.URL_RETORNO_NICEPLANET, D.ID_INTEGRACAO, D.EXCLUIDO, D.NOME_ARQUIVO,\n"
               "       T.CODIGO || ' - ' || T.DESCRICAO DESC_TIPO, R.DESCRICAO DESC_RESULTADO\n"
               "  FROM KORVA_PEC.PECUARISTA_DOCUMENTOS D\n"
               "  JOIN KORVA_PEC.V_TIPO_DOC_PECUARISTA_SMGEO T ON T.CODIGO = D.TIPO\n"
               "  LEFT JOIN KORVA_PEC.V_RESULT_DOC_PECUARISTA_SMGEO R ON R.CODIGO = D.RESULTADO\n"
               " WHERE D.ID_PECUARISTA = :ID_PECUARISTA AND D.EXCLUIDO = 0\n"
               " ORDER BY D.ID_PECUARISTA_DOCUMENTOS"_s);
    Q_Documentos.SetCachedUpdates(true);
    Q_Documentos.SetUpdateObject(&updDocumentos);
    // A document without an integration number is stored with 0. This is why the tests for an
    // integrated document treat null and 0 alike.
    updDocumentos.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_PEC.PECUARISTA_DOCUMENTOS (ID_PECUARISTA_DOCUMENTOS, ID_PECUARISTA, DESCRICAO, TIPO,"
               " DATA_VALIDADE, RESULTADO, DATA_EMISSAO_CERTIDAO, URL_RETORNO_NICEPLANET, ID_INTEGRACAO, EXCLUIDO, NOME_ARQUIVO)\n"
               "VALUES (:ID_PECUARISTA_DOCUMENTOS, :ID_PECUARISTA, :DESCRICAO, :TIPO, :DATA_VALIDADE, :RESULTADO,"
               " :DATA_EMISSAO_CERTIDAO, :URL_RETORNO_NICEPLANET, COALESCE(:ID_INTEGRACAO, 0), :EXCLUIDO, :NOME_ARQUIVO)"_s);
    // NOME_ARQUIVO, the return address and the integration number are missing on purpose from what
    // a post writes back: changing them in the row alone does not reach the table. The file name
    // is written by btnArquivoClick.
    updDocumentos.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_PEC.PECUARISTA_DOCUMENTOS SET DESCRICAO = :DESCRICAO, TIPO = :TIPO, DATA_VALIDADE = :DATA_VALIDADE,"
               " RESULTADO = :RESULTADO,\n DATA_EMISSAO_CERTIDAO = :DATA_EMISSAO_CERTIDAO, EXCLUIDO = :EXCLUIDO\n"
               " WHERE ID_PECUARISTA_DOCUMENTOS = :OLD_ID_PECUARISTA_DOCUMENTOS"_s);
    updDocumentos.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_PEC.PECUARISTA_DOCUMENTOS WHERE ID_PECUARISTA_DOCUMENTOS = :OLD_ID_PECUARISTA_DOCUMENTOS"_s);
    // The key exists from the first moment of the row, before anything is stored, so
    // validaDocumento can exclude the row itself from its search and the file can be attached by
    // key.
    Q_Documentos.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_PECUARISTA_DOCUMENTOS").SetAsFloat(ProximoSequencial(u"KORVA_PEC.SQ_PECUARISTA_DOCUMENTOS"_s));
        Campo(d, "ID_PECUARISTA").SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
        Campo(d, "EXCLUIDO").SetAsInteger(0);
    };
    // A throw here cancels the post, so the AfterPost handler below never writes a refused row.
    Q_Documentos.BeforePost = [this](db::DataSet&) { validaDocumento(); };
    // Every posted row is written at once, in the hub's transaction.
    Q_Documentos.AfterPost = [](db::DataSet& d) { d.ApplyUpdates(); };

    grdDocumentos = GradeLista(tsDocumentos, u"grdDocumentos"_s, &DS_Documentos,
                               {{u"DESCRICAO"_s, u"Descrição"_s, 190},
                                {u"NOME_ARQUIVO"_s, u"Nome Arquivo"_s, 130},
                                {u"DESC_TIPO"_s, u"Tipo"_s, 190},
                                {u"DATA_VALIDADE"_s, u"Data Validade"_s, 90},
                                {u"DESC_RESULTADO"_s, u"Resultado"_s, 80},
                                {u"DATA_EMISSAO_CERTIDAO"_s, u"Data Emissão Certidão"_s, 130},
                                {u"URL_RETORNO_NICEPLANET"_s, u"Arquivo Retorno NicePlanet"_s, 170}});
    grdDocumentos->OnDblClick = [this](QObject*) { AlteraDocumento(); };
    // The result column is a link: one click opens it.
    grdDocumentos->OnCellClick = [this](QObject*) {
        const auto colunas = grdDocumentos->Columns();
        const int i = grdDocumentos->SelectedIndex();
        // The index is checked before it is used, as the grid may have no selected column. A click
        // in another column, or on an empty address, does nothing.
        if (i >= 0 && i < int(colunas.size()) && colunas[size_t(i)].FieldName == u"URL_RETORNO_NICEPLANET"_s &&
            !Campo(Q_Documentos, "URL_RETORNO_NICEPLANET").AsString().trimmed().isEmpty())
            AbreRetornoNicePlanet();
    };
    listaComBotoes(tsDocumentos, grdDocumentos, 120,
                   {{&btnIncluiDocumento, u"btnIncluiDocumento"_s, u"Incluir arquivo"_s, u"novo"_s, [this] { IncluiDocumento(); }},
                    {&btnAlteraDocumento, u"btnAlteraDocumento"_s, u"Altera Item"_s, u"altera"_s, [this] { AlteraDocumento(); }},
                    {&btnExcluiDocumento, u"btnExcluiDocumento"_s, u"Excluir Arquivo"_s, u"exclui"_s,
                     [this] { ExcluiDocumento(); }}});
}

void TF_Entidade2_Pecuarista::criaProcessos()
{
    tsProcessos = PageControl1->AddSheet(u"tsProcessos"_s, u"Processos de Suspensão Contribuição"_s);
    // The list shows links: number and validity come from the process itself. A link whose process
    // is gone is not listed, whereas one with an unknown process type is, with the type left
    // empty.
    Q_Processos.SQL().SetText(
        kTag + u" SELECT L.ID_PECUARISTA_PROC_JUDICIAL, L.ID_PECUARISTA, L.ID_REINF_PROCESSO, P.NUMERO_PROCESSO,\n"
               "       T.DESCRICAO DESC_TIPO_PROCESSO, P.INICIO_VALIDADE, P.FIM_VALIDADE\n"
               "  FROM KORVA_PEC.PECUARISTA_PROCESSO_JUDICIAL L\n"
               "  JOIN KORVA_FIS.REINF_PROCESSO P ON P.ID_REINF_PROCESSO = L.ID_REINF_PROCESSO\n"
               "  LEFT JOIN KORVA_FIS.V_REINF_TIPO_PROCESSO T ON T.CODIGO = P.CODIGO_TIPO_PROCESSO\n"
               " WHERE L.ID_PECUARISTA = :ID_PECUARISTA ORDER BY P.INICIO_VALIDADE, P.NUMERO_PROCESSO"_s);
    Q_Processos.SetCachedUpdates(true);
    // A link is added or deleted but not changed, so there is no update statement. An edited link
    // row would have nothing to store it with.
    Q_Processos.SetUpdateObject(&Upd_Processos);
    Upd_Processos.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_PEC.PECUARISTA_PROCESSO_JUDICIAL (ID_PECUARISTA_PROC_JUDICIAL, ID_PECUARISTA,"
               " ID_REINF_PROCESSO)\nVALUES (:ID_PECUARISTA_PROC_JUDICIAL, :ID_PECUARISTA, :ID_REINF_PROCESSO)"_s);
    Upd_Processos.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_PEC.PECUARISTA_PROCESSO_JUDICIAL"
                                             " WHERE ID_PECUARISTA_PROC_JUDICIAL = :OLD_ID_PECUARISTA_PROC_JUDICIAL"_s);
    Q_Processos.BeforePost = [this](db::DataSet&) { validaProcesso(); };
    grdProcessos = GradeLista(tsProcessos, u"grdProcessos"_s, &DS_Processos,
                              {{u"NUMERO_PROCESSO"_s, u"Processo"_s, 200},
                               {u"DESC_TIPO_PROCESSO"_s, u"Tipo"_s, 130},
                               {u"INICIO_VALIDADE"_s, u"Inicio Validade"_s, 110},
                               {u"FIM_VALIDADE"_s, u"Fim Validade"_s, 110}});
    listaComBotoes(tsProcessos, grdProcessos, 120,
                   {{&btnIncluiProcesso, u"btnIncluiProcesso"_s, u"Incluir arquivo"_s, u"novo"_s, [this] { IncluiProcesso(); }},
                    {&btnExcluiProcesso, u"btnExcluiProcesso"_s, u"Excluir Arquivo"_s, u"exclui"_s, [this] { ExcluiProcesso(); }}});
}

// Runs after each opening of the rancher's row and fits the document label and mask to the
// partner. The rate's display format is set here because it belongs to the field of the open
// query.
void TF_Entidade2_Pecuarista::aposAbrir()
{
    Campo(Q_Pecuarista, "ALIQUOTA_FUNRURAL").DisplayFormat = u"##0.00"_s;
    TF_Entidade2_Detalhe& hub = Hub();
    const db::Query& config = hub.Q_ConfigKorva;
    // For a country other than 55 the names and masks come from the EXTERIOR settings. An empty
    // name falls back to CNPJ or CPF, while an empty mask is used as it is.
    const bool brasil = Campo(config, "CODIGO_PAIS_EMPRESA").AsInteger() == 55;
    auto ou = [](const QString& v, const QString& padrao) { return v.isEmpty() ? padrao : v; };
    // These values remain when neither legal form is chosen: a neutral label and no mask.
    QString rotulo = u"NºDocumento"_s, mascara;
    switch (hub.dbrgFormaJuridica->ItemIndex()) {
    case 0:
        rotulo = brasil ? u"CNPJ"_s : ou(Campo(config, "NOMENCLATURA_REGISTRO_EXTERIOR").AsString(), u"CNPJ"_s);
        mascara = Campo(config, brasil ? "MASCARA_CNPJ" : "EXTERIOR_MASCARA_PESSOA_JURID").AsString();
        break;
    case 1:
        rotulo = brasil ? u"CPF"_s : ou(Campo(config, "EXTERIOR_NOMENCLATURA_FISICA").AsString(), u"CPF"_s);
        mascara = Campo(config, brasil ? "MASCARA_CPF" : "EXTERIOR_MASCARA_PESSOA_FISICA").AsString();
        break;
    default: break;
    }
    lblDocumento->SetCaption(rotulo);
    edtCpfCnpj->SetEditMask(mascara);
    // The field in the CNPJ box keeps the CNPJ mask for each country and legal form.
    edtCnpj->SetEditMask(Campo(config, "MASCARA_CNPJ").AsString());
}

// Checks the row before it is posted and throws at the first problem, so the user sees one message
// at a time with the field already focused. The document checks split by country: the check digit
// abroad, the CNPJ function at home. The lot checks follow for both.
void TF_Entidade2_Pecuarista::validaPecuarista()
{
    // Done before the checks, so a stored row has a rate even where novaLinha left it empty on
    // purpose.
    if (Campo(Q_Pecuarista, "ALIQUOTA_FUNRURAL").IsNull()) Campo(Q_Pecuarista, "ALIQUOTA_FUNRURAL").SetAsFloat(0);
    TF_Entidade2_Detalhe& hub = Hub();
    const db::Query& config = hub.Q_ConfigKorva;
    const QString documento = Campo(Q_Pecuarista, "CPF_CNPJ").AsString();
    // 1: a foreign firm's RUC ends in its modulus-11 digit.
    if (Campo(config, "CODIGO_PAIS_EMPRESA").AsInteger() != 55) {
        if (Campo(config, "VALIDA_RUC_REGISTRO_EXTERIOR").AsInteger() == 1 && Campo(Q_Pecuarista, "TIPO_PESSOA").AsString() != u"F"_s) {
            // All but the last character, digits only: "80012345-6" gives 80012345, and the 6 is
            // compared below. The signed maximum keeps the length at 0 for an empty document,
            // because left(-1) would not give an empty string by rule of length.
            const QString corpo = SoNumeros(documento.left(std::max<qsizetype>(0, documento.size() - 1)));
            db::Query dv;
            dv.SQL().SetText(u"SELECT pkg_entidade.pa_calcular_dv_11_a(:NUMERO) DV"_s);
            dv.ParamByName(u"NUMERO"_s).SetAsString(corpo);
            dv.Open();
            // A document of one character leaves nothing to compute from and is refused as well,
            // whatever digit the database returns.
            if (corpo.isEmpty() || documento.right(1) != Campo(dv, "DV").AsString()) {
                focaEm(PageControl1, tsDados, edtCpfCnpj);
                throw platform::Error(u"Dígito Verificador do RUC inválido! "_s);
            }
        }
    } else if (Campo(Q_Pecuarista, "POSSUI_CNPJ").AsInteger() == 1 && ParametroSistema(u"validar_cnpj_cpf"_s).toInt() == 1) {
        // 2: the CNPJ the counter-invoice uses (the placeholder number is no CNPJ).
        const QString cnpj = Campo(Q_Pecuarista, "CNPJ").AsString();
        db::Query v;
        v.SQL().SetText(u"SELECT korva_mat.cnpj(:CNPJ) OK"_s);
        v.ParamByName(u"CNPJ"_s).SetAsString(cnpj);
        v.Open();
        // The placeholder is compared with its punctuation, so it is recognised only in the masked
        // form.
        if (Campo(v, "OK").AsString() == u"N"_s || cnpj == u"99.999.999/9999-99"_s) {
            atencao(u"CNPJ Inválido!"_s);
            focaEm(PageControl1, tsDados, edtCnpj);
            // The message has already been shown, so this exception carries no text and only has
            // to stop the post.
            throw platform::Abort();
        }
    }
    // 3: the reserved lots.
    if (lotesReservados_) {
        // An empty lot counts as 0 and so fails the tests for a value above zero.
        auto lote = [this](const char* c) { return Campo(Q_Pecuarista, c).IsNull() ? 0 : Campo(Q_Pecuarista, c).AsFloat(); };
        if (lote("NR_LOTE_INICIAL") <= 0) {
            informa(u"Atenção! O campo Lote Inicial deve conter valor maior que Zero. "_s);
            focaEm(PageControl1, tsDados, Lotes->controle(u"edtLoteInicial"_s));
            throw platform::Abort();
        }
        if (lote("NR_LOTE_FINAL") <= 0) {
            informa(u"Atenção! O campo Lote Final deve conter valor maior que Zero. "_s);
            focaEm(PageControl1, tsDados, Lotes->controle(u"edtLoteFinal"_s));
            throw platform::Abort();
        }
        // Reached only with both numbers above zero. Lots 7 to 7 pass as a range of one; 10 to 5
        // is refused.
        if (lote("NR_LOTE_FINAL") < lote("NR_LOTE_INICIAL")) {
            informa(u"Atenção! O campo Lote Final não pode ser menor que o Lote Inicial."_s);
            focaEm(PageControl1, tsDados, Lotes->controle(u"edtLoteFinal"_s));
            throw platform::Abort();
        }
    }
}

// Sets the controls and, while the row is in edit, the values that go with them. The rate can be
// typed only if Funrural is marked and the incidence is F. With the mark set and incidence R the
// rate is disabled and cleared; without the mark the incidence also returns to R.
void TF_Entidade2_Pecuarista::habilitaFunrural(bool status)
{
    const bool editando = Editando(Q_Pecuarista);
    // Only what differs is written: a row merely shown stays unchanged.
    auto zera = [&] {
        if (!editando) return;
        db::Field& aliquota = Campo(Q_Pecuarista, "ALIQUOTA_FUNRURAL");
        // A new row's empty rate is stored as 0 when the row is.
        const bool novo = Q_Pecuarista.State() == db::DataSetState::Insert;
        // An empty rate in a stored row becomes 0, but in a new row it is left alone. A rate of
        // 1.5 becomes 0 in both, and a 0 is not written again, since a write would mark the row as
        // changed.
        if (aliquota.IsNull() ? !novo : aliquota.AsFloat() != 0) aliquota.SetAsFloat(0);
        db::Field& incidencia = Campo(Q_Pecuarista, "INCIDENCIA_FUNRURAL");
        if (incidencia.AsString() != u"R"_s) incidencia.SetAsString(u"R"_s);
    };
    auto aliquota = [this](bool sim) {
        edtAliquota->setEnabled(sim);
        ui::SetColor(edtAliquota, sim ? ui::clWindow() : ui::clMenu());
    };
    rgIncidencia->SetReadOnly(!status);
    aliquota(status);
    // Runs before the incidence is read: in an editable row it is then R, so the code below takes
    // its second branch and finds nothing left to write.
    if (!status) zera();
    if (Campo(Q_Pecuarista, "INCIDENCIA_FUNRURAL").AsString() == u"F"_s) {
        // Reached with the mark off only when the row is not in edit and still holds F; the rate
        // then stays disabled.
        aliquota(status);
    } else {
        aliquota(false);
        zera();
    }
}

void TF_Entidade2_Pecuarista::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    PageControl1->SetActivePage(tsDados);
    // Closed first because opening a query that is already open would not read the list again.
    Q_Previdencia.Close();
    Q_Previdencia.Open();
    gbLotes->setVisible(lotesReservados_);
    // Replaces the constructor's size: the form is 89 pixels lower when the lots box is hidden
    // (502 - 413).
    resize(1180, lotesReservados_ ? 502 : 413);
    const bool ativa = Hub().Ativa();
    if (ativa) {
        // Must come before habilitaFunrural, which writes its corrections only to a row in edit.
        // The save button is disabled after both, so these steps do not count as a change by the
        // user.
        if (!Editando(Q_Pecuarista) && !Q_Pecuarista.IsEmpty()) Q_Pecuarista.Edit();
        habilitaFunrural(Campo(Q_Pecuarista, "DESTACA_FUNRURAL").AsInteger() == 1);
        // Enabled by the first change.
        B_Grava->setEnabled(false);
    }
    // The three lists take their parameter from the rancher's current row, so it has to be open by
    // now.
    AbreCartoes();
    AbreDocumentos();
    AbreProcessos();
    if (ativa) {
        edtCpfCnpj->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An inactive partner's rancher is only looked at: nothing attached, added or removed.
    for (ui::SpeedButton* b : {btnIncluiCartao, btnExcluiCartao, btnIncluiDocumento, btnAlteraDocumento, btnExcluiDocumento,
                               btnIncluiProcesso, btnExcluiProcesso})
        b->setEnabled(false);
}

// Reloads the cards of the current rancher. The query is closed first so the new parameter takes
// effect on opening. The cursor position is not kept; a caller that cares moves to its row
// afterwards, as do the other two lists' callers.
void TF_Entidade2_Pecuarista::AbreCartoes()
{
    Q_CartaoAssinatura.Close();
    Q_CartaoAssinatura.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
    Q_CartaoAssinatura.Open();
}

void TF_Entidade2_Pecuarista::AbreDocumentos()
{
    Q_Documentos.Close();
    Q_Documentos.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
    Q_Documentos.Open();
}

void TF_Entidade2_Pecuarista::AbreProcessos()
{
    Q_Processos.Close();
    Q_Processos.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
    Q_Processos.Open();
}

// VinculaPapelEntidade does the storing, and its result decides whether B_GravaClick closes the
// form.
bool TF_Entidade2_Pecuarista::GravaDados() { return VinculaPapelEntidade(); }

void TF_Entidade2_Pecuarista::B_GravaClick(QObject*)
{
    // The field with the focus gives up its text first, so the last thing typed is part of what is
    // stored.
    SetActiveControl(nullptr);
    if (GravaDados()) SetModalResult(ui::mrOk);
}

void TF_Entidade2_Pecuarista::FormCloseQuery(bool& canClose)
{
    // After a successful save there is nothing left to collect. In other cases the last field must
    // hand over its text before the base class decides whether the form may close.
    if (ModalResult() != ui::mrOk) SetActiveControl(nullptr);
    TF_Entidade2_Papel::FormCloseQuery(canClose);
}

// Stores the rancher's row so that child rows can refer to it, then returns it to edit so the user
// can go on. Nothing happens if the row is not being edited. It does not commit: the row stays in
// whatever transaction is open.
void TF_Entidade2_Pecuarista::GravaPecuaristaAntes()
{
    if (!Editando(Q_Pecuarista)) return;
    try {
        Q_Pecuarista.Post();
        Q_Pecuarista.ApplyUpdates();
    } catch (...) {
        // After a failure the row may have left edit, for instance when the post worked but the
        // write did not. It is put back so that the user's values can be corrected.
        if (!Editando(Q_Pecuarista) && !Q_Pecuarista.IsEmpty()) Q_Pecuarista.Edit();
        throw;
    }
    Q_Pecuarista.Edit();
}

// ---- signature cards ----------------------------------------------------------------------------

void TF_Entidade2_Pecuarista::IncluiCartaoAssinatura()
{
    const QString arquivo = ui::Dialogs::OpenFileName(u"Cartão de Assinatura"_s, FiltroArquivos(u"|*.txt||*.pdf||*.doc||*.xls"_s));
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"O arquivo não foi encontrado!"_s, arquivo);
    // The whole file is read before the database is touched, so an unreadable file leaves no trace
    // there.
    const QByteArray bytes = f.readAll();
    db::Database& base = Q_Pecuarista.database();
    // Remembered now, because the commit below ends the hub's transaction and a new one is to be
    // started only if there was one.
    const bool doHub = base.InTransaction();
    try {
        GravaPecuaristaAntes();
        // Inside the hub's transaction a failure undoes the card only.
        base.Savepoint([&] {
            // An empty DATA_VIGENCIA marks the card in force. The open cards are closed before the
            // new one is inserted; afterwards this statement would close the new card too.
            db::Query fecha;
            fecha.SQL().SetText(kTag + u" UPDATE KORVA_PEC.PECUARISTA_ASSINATURA SET DATA_VIGENCIA = SYSDATE()"
                                       " WHERE ID_PECUARISTA = :ID_PECUARISTA AND DATA_VIGENCIA IS NULL"_s);
            fecha.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
            fecha.ExecSQL();
            Q_CartaoAssinatura.Insert();
            // Kept in a variable because the UPDATE that stores the file finds the card by it.
            const double id = ProximoSequencial(u"korva_pec.sq_pecuarista_assinatura"_s);
            Campo(Q_CartaoAssinatura, "ID_PECUARISTA_ASSINATURA").SetAsFloat(id);
            Campo(Q_CartaoAssinatura, "ID_PECUARISTA").SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
            Campo(Q_CartaoAssinatura, "USUARIO").SetAsString(UsuarioBanco());
            Campo(Q_CartaoAssinatura, "DATA_INCLUSAO").SetValue(DataHoraServidor());
            Campo(Q_CartaoAssinatura, "CARTAO_ASSINATURA_NOME").SetAsString(NomeArmazenado(arquivo));
            Q_CartaoAssinatura.Post();
            Q_CartaoAssinatura.ApplyUpdates();
            // The card's insert has no column for the file, so the contents go in by a second
            // statement. It needs the row to be in the table already, hence ApplyUpdates before
            // it.
            db::Query grava;
            grava.SQL().SetText(kTag + u" UPDATE KORVA_PEC.PECUARISTA_ASSINATURA SET CARTAO_ASSINATURA_ARQUIVO = :ARQUIVO"
                                       " WHERE ID_PECUARISTA_ASSINATURA = :ID"_s);
            grava.ParamByName(u"ARQUIVO"_s).SetAsBlob(bytes);
            grava.ParamByName(u"ID"_s).SetAsFloat(id);
            grava.ExecSQL();
        });
    } catch (const platform::Error& e) {
        // The savepoint undoes the table but not the rows held in memory. The open insert and the
        // pending changes are dropped and the list is read again, so that grid and table match.
        if (Editando(Q_CartaoAssinatura)) Q_CartaoAssinatura.Cancel();
        Q_CartaoAssinatura.CancelUpdates();
        AbreCartoes();
        throw platform::Error(u"Problemas ao Incluir o Cartão de Assinatura \r"_s + e.message(), e.technical());
    }
    // The card, and with it what the hub has written so far, is committed.
    if (base.InTransaction()) base.Commit();
    // The commit covered the applied changes of these queries too, so they are told that their
    // pending changes are settled.
    Q_Pecuarista.CommitUpdates();
    Q_Documentos.CommitUpdates();
    Q_Processos.CommitUpdates();
    // Gives the hub an open transaction again for the rest of its editing. Without it later
    // changes would no longer be held back until the partner is saved.
    if (doHub) base.StartTransaction();
    Q_CartaoAssinatura.CommitUpdates();
    AbreCartoes();
    // The list is ordered by inclusion date, which puts the new card at the end.
    Q_CartaoAssinatura.Last();
}

void TF_Entidade2_Pecuarista::AbreCartaoAssinatura()
{
    db::Query a;
    a.SQL().SetText(kTag + u" SELECT CARTAO_ASSINATURA_NOME, CARTAO_ASSINATURA_ARQUIVO FROM KORVA_PEC.PECUARISTA_ASSINATURA"
                           " WHERE ID_PECUARISTA_ASSINATURA = :ID"_s);
    // With the list closed the parameter is null. A comparison with null matches no row, so this
    // case ends in the same message as a card without a file name.
    a.ParamByName(u"ID"_s).SetValue(Q_CartaoAssinatura.Active() ? Valor(Q_CartaoAssinatura, "ID_PECUARISTA_ASSINATURA") : QVariant());
    a.Open();
    if (a.IsEmpty() || Campo(a, "CARTAO_ASSINATURA_NOME").AsString().trimmed().isEmpty()) {
        informa(u"Cartão de Assinatura não anexado! Verifique."_s);
        return;
    }
    try {
        // The returned value of the opened temporary copy is kept in UltimaCopia, which
        // AbreRetornoNicePlanet also sets; each opening replaces the previous one.
        UltimaCopia = AbreArquivoTemporario(Campo(a, "CARTAO_ASSINATURA_ARQUIVO").AsBytes(), Campo(a, "CARTAO_ASSINATURA_NOME").AsString());
    } catch (const platform::Error& e) {
        throw platform::Error(u"Erro ao Abrir o Cartão de Assinatura!"_s, e.technical());
    }
}

void TF_Entidade2_Pecuarista::ExcluiCartaoAssinatura()
{
    if (!Q_CartaoAssinatura.Active() || Q_CartaoAssinatura.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    db::Database& base = Q_CartaoAssinatura.database();
    // As with a new card, deleting one commits at once together with the hub's work so far, and
    // then starts a transaction again if one was open.
    const bool doHub = base.InTransaction();
    try {
        base.Savepoint([this] {
            Q_CartaoAssinatura.Delete();
            Q_CartaoAssinatura.ApplyUpdates();
        });
    } catch (...) {
        // The deletion is taken back in memory as well, so the card reappears in the list after
        // the savepoint has undone it in the table.
        Q_CartaoAssinatura.CancelUpdates();
        throw;
    }
    if (base.InTransaction()) base.Commit();
    Q_Pecuarista.CommitUpdates();
    Q_Documentos.CommitUpdates();
    Q_Processos.CommitUpdates();
    if (doHub) base.StartTransaction();
    Q_CartaoAssinatura.CommitUpdates();
}

// ---- documents ----------------------------------------------------------------------------------

void TF_Entidade2_Pecuarista::validaDocumento()
{
    auto& d = Q_Documentos;
    // A row being marked as removed skips all checks. ExcluiDocumento could otherwise not remove a
    // document that lacks a date or a result.
    if (Campo(d, "EXCLUIDO").AsInteger() == 1) return;
    const int tipo = Campo(d, "TIPO").AsInteger();
    auto recusa = [](const QString& m) {
        informa(m);
        throw platform::Abort();
    };
    // Types 2 and 4 need an expiry date. Type 1 needs an issue date and a result instead, and
    // other types pass with neither.
    if ((tipo == 2 || tipo == 4) && Campo(d, "DATA_VALIDADE").IsNull()) recusa(u"Informe a Data de Validade! "_s);
    if (tipo != 1) return;
    if (Campo(d, "DATA_EMISSAO_CERTIDAO").IsNull()) recusa(u"Informe a Data de Emissão Certidão! "_s);
    if (Campo(d, "RESULTADO").IsNull()) recusa(u"Informe o Resultado! "_s);
    // Looks for another listed document of the same rancher and type issued on the same day. Times
    // are cut off, so 09:00 and 17:00 of one day collide. The document's own key is excluded, or
    // each alteration would collide with itself.
    db::Query mesma;
    mesma.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_PEC.PECUARISTA_DOCUMENTOS WHERE ID_PECUARISTA = :ID_PECUARISTA AND TIPO = :TIPO"
                               " AND EXCLUIDO = 0\n   AND ID_PECUARISTA_DOCUMENTOS <> :ID"
                               " AND DATE_TRUNC('day', DATA_EMISSAO_CERTIDAO) = DATE_TRUNC('day', CAST(:EMISSAO AS timestamp))"_s);
    mesma.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(d, "ID_PECUARISTA"));
    mesma.ParamByName(u"TIPO"_s).SetAsInteger(tipo);
    mesma.ParamByName(u"ID"_s).SetValue(Valor(d, "ID_PECUARISTA_DOCUMENTOS"));
    mesma.ParamByName(u"EMISSAO"_s).SetValue(Valor(d, "DATA_EMISSAO_CERTIDAO"));
    mesma.Open();
    if (!mesma.IsEmpty())
        recusa(u"Não é possível inserir este documento, pois já existe outro documento com a mesma data de emissão certidão! "_s);
}

void TF_Entidade2_Pecuarista::IncluiDocumento()
{
    // The rancher is written first, so the document's ID_PECUARISTA refers to an existing row. If
    // that fails the dialog does not open.
    GravaPecuaristaAntes();
    Documentos->NovoRegistro(Q_Documentos);
    AbreDocumentos();
}

void TF_Entidade2_Pecuarista::AlteraDocumento()
{
    if (!Q_Documentos.Active() || Q_Documentos.IsEmpty()) return;
    // A number other than 0 means the document has been exchanged; from then on it is not altered
    // here. Null and 0 both mean it has not.
    if (!Campo(Q_Documentos, "ID_INTEGRACAO").IsNull() && Campo(Q_Documentos, "ID_INTEGRACAO").AsFloat() != 0) {
        informa(u"Já foi integrado a NicePlanet"_s);
        return;
    }
    GravaPecuaristaAntes();
    // Taken before the list is reloaded, because reopening loses the position; Locate then returns
    // to the altered document.
    const QVariant id = Valor(Q_Documentos, "ID_PECUARISTA_DOCUMENTOS");
    Documentos->AlteraRegistro(Q_Documentos);
    AbreDocumentos();
    Q_Documentos.Locate(u"ID_PECUARISTA_DOCUMENTOS"_s, id);
}

void TF_Entidade2_Pecuarista::ExcluiDocumento()
{
    if (!Q_Documentos.Active() || Q_Documentos.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    auto& d = Q_Documentos;
    const bool integrado = !Campo(d, "ID_INTEGRACAO").IsNull() && Campo(d, "ID_INTEGRACAO").AsFloat() != 0;
    try {
        d.database().Savepoint([&] {
            if (integrado) {
                // Exchanged with NicePlanet: kept, only out of the list.
                d.Edit();
                Campo(d, "EXCLUIDO").SetAsInteger(1);
                // This post is written to the table by the AfterPost handler. A deletion raises no
                // post, which is why the other branch calls ApplyUpdates itself.
                d.Post();
            } else {
                d.Delete();
                d.ApplyUpdates();
            }
        });
    } catch (...) {
        // An edit that was refused is abandoned before the pending changes are dropped, and the
        // list is then read again to show what the table holds.
        if (Editando(d)) d.Cancel();
        d.CancelUpdates();
        AbreDocumentos();
        throw;
    }
    d.CommitUpdates();
    AbreDocumentos();
}

void TF_Entidade2_Pecuarista::AbreRetornoNicePlanet()
{
    if (!Q_Documentos.Active() || Q_Documentos.IsEmpty()) return;
    // The address comes from the stored row. Baixa throws for anything but a PDF, so nothing is
    // saved or opened in that case.
    const QByteArray pdf = RetornoNicePlanet::Baixa(Campo(Q_Documentos, "URL_RETORNO_NICEPLANET").AsString());
    // The copy takes the name of the attached file if that ends in .pdf, in upper or lower case:
    // "certidao.PDF" is kept. An empty or different name becomes retorno_niceplanet.pdf.
    QString nome = NomeArmazenado(Campo(Q_Documentos, "NOME_ARQUIVO").AsString());
    if (!nome.endsWith(u".pdf"_s, Qt::CaseInsensitive)) nome = u"retorno_niceplanet.pdf"_s;
    platform::docs::Documentos docs;
    UltimaCopia = docs.Abre(docs.Grava(pdf, nome));
}

// ---- processes ----------------------------------------------------------------------------------

void TF_Entidade2_Pecuarista::validaProcesso()
{
    db::Query v;
    // Compares the chosen process N with each linked process L in one pass and returns one row
    // with two flags. IS NOT DISTINCT FROM treats two empty dates as equal, so two processes
    // starting on the same day and both without an end count as the same validity; a plain = would
    // miss them.
    v.SQL().SetText(kTag + u" SELECT MAX(CASE WHEN L.ID_REINF_PROCESSO = N.ID_REINF_PROCESSO THEN 1 ELSE 0 END) MESMO,\n"
                           "       MAX(CASE WHEN P.INICIO_VALIDADE IS NOT DISTINCT FROM N.INICIO_VALIDADE\n"
                           "                 AND P.FIM_VALIDADE IS NOT DISTINCT FROM N.FIM_VALIDADE THEN 1 ELSE 0 END) VALIDADE\n"
                           "  FROM KORVA_PEC.PECUARISTA_PROCESSO_JUDICIAL L\n"
                           "  JOIN KORVA_FIS.REINF_PROCESSO P ON P.ID_REINF_PROCESSO = L.ID_REINF_PROCESSO\n"
                           "  JOIN KORVA_FIS.REINF_PROCESSO N ON N.ID_REINF_PROCESSO = :PROCESSO\n"
                           " WHERE L.ID_PECUARISTA = :ID_PECUARISTA"_s);
    v.ParamByName(u"PROCESSO"_s).SetValue(Valor(Q_Processos, "ID_REINF_PROCESSO"));
    v.ParamByName(u"ID_PECUARISTA"_s).SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
    v.Open();
    // Tested first, since a process already linked also matches its own validity and would
    // otherwise get the less exact message.
    if (Campo(v, "MESMO").AsInteger() == 1) {
        atencao(u"Operação Não Permitida. Esse mesmo processo já foi adicionado!"_s);
        throw platform::Abort();
    }
    if (Campo(v, "VALIDADE").AsInteger() == 1) {
        atencao(u"Operação Não Permitida. Já Existe Um Processo com a mesma Validade!"_s);
        throw platform::Abort();
    }
}

void TF_Entidade2_Pecuarista::IncluiProcesso()
{
    GravaPecuaristaAntes();
    // The search already leaves out the processes linked to this rancher. Those with the same
    // validity as a linked one still appear and are refused later, by validaProcesso.
    const QVariant escolhido = PesquisaCodigo5(
        u" SELECT P.ID_REINF_PROCESSO \"Chave Processo\", P.NUMERO_PROCESSO \"Número Processo\", P.CODIGO_EMPRESA \"Empresa\",\n"
        "        P.INICIO_VALIDADE \"Início Validade\", P.FIM_VALIDADE \"Fim Validade\"\n"
        "   FROM KORVA_FIS.REINF_PROCESSO P\n"
        "  WHERE NOT EXISTS (SELECT 1 FROM KORVA_PEC.PECUARISTA_PROCESSO_JUDICIAL L WHERE L.ID_REINF_PROCESSO = P.ID_REINF_PROCESSO"
        " AND L.ID_PECUARISTA = :ID_PECUARISTA)"_s,
        1, 2, Operador::Contendo, {}, {{u"ID_PECUARISTA"_s, Valor(Q_Pecuarista, "ID_PECUARISTA")}});
    // Null means that no process was chosen. The rancher's row stored above stays stored in the
    // transaction.
    if (escolhido.isNull()) return;
    auto& q = Q_Processos;
    try {
        q.database().Savepoint([&] {
            q.Insert();
            Campo(q, "ID_PECUARISTA_PROC_JUDICIAL").SetAsFloat(ProximoSequencial(u"KORVA_PEC.SQ_PECUARISTA_PROC_JUDICIAL"_s));
            Campo(q, "ID_PECUARISTA").SetValue(Valor(Q_Pecuarista, "ID_PECUARISTA"));
            Campo(q, "ID_REINF_PROCESSO").SetValue(escolhido);
            // Triggers validaProcesso. Its exception leaves the savepoint and reaches the handler
            // below, which drops the unfinished row.
            q.Post();
            q.ApplyUpdates();
        });
    } catch (...) {
        if (Editando(q)) q.Cancel();
        q.CancelUpdates();
        AbreProcessos();
        throw;
    }
    q.CommitUpdates();
    AbreProcessos();
    // The link is written but not committed here, so the save button is enabled even if no field
    // of the rancher has changed.
    if (Hub().Ativa() && Editando(Q_Pecuarista)) B_Grava->setEnabled(true);
}

void TF_Entidade2_Pecuarista::ExcluiProcesso()
{
    auto& q = Q_Processos;
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    q.Delete();
    AplicaPendentes(q);
    // Unlike an insertion this needs no reload: Delete has taken the row out of the list, and its
    // joined columns are of no more use.
    q.CommitUpdates();
    if (Hub().Ativa() && Editando(Q_Pecuarista)) B_Grava->setEnabled(true);
}

// ---- the documents dialog -----------------------------------------------------------------------

TF_EntidadePecuaristaDocumentos::TF_EntidadePecuaristaDocumentos(TF_Entidade2_Pecuarista& pecuarista)
    : TF_DetailGrid5(&pecuarista), p_(pecuarista)
{
    setObjectName(u"F_EntidadePecuaristaDocumentos"_s);
    SetCaption(u"Documentos Pecuarista"_s);
    F_EntidadePecuaristaDocumentos = this;
    // With the button hidden and the menu entry disabled, a new document starts from
    // IncluiDocumento, which stores the rancher first.
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
    // The fields are bound to the main form's document source, so the dialog edits the very row
    // selected in the grid.
    Campos = std::make_unique<LinhasCampos>(Client(), &p_.DS_Documentos, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_PECUARISTA_DOCUMENTOS"_s, .tipo = TipoCampo::Exibe, .nome = u"lblCodigo"_s,
         .largura = 90},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"edtDescricao"_s, .tamanho = 200},
        {.rotulo = u"Tipo"_s, .campo = u"TIPO"_s, .tipo = TipoCampo::ListaDados, .nome = u"cbTipo"_s,
         .fonteLista = &p_.DS_TiposDocumento, .chaveLista = u"CODIGO"_s, .exibeLista = u"DESCRICAO"_s},
        {.rotulo = u"Arquivo"_s, .campo = u"NOME_ARQUIVO"_s, .nome = u"edtArquivo"_s, .somenteLeitura = true},
        {.rotulo = u"Data Validade"_s, .campo = u"DATA_VALIDADE"_s, .tipo = TipoCampo::Data, .nome = u"edtDataValidade"_s,
         .largura = 110},
        {.rotulo = u"Resultado"_s, .campo = u"RESULTADO"_s, .tipo = TipoCampo::ListaDados, .nome = u"cbResultado"_s,
         .fonteLista = &p_.DS_Resultados, .chaveLista = u"CODIGO"_s, .exibeLista = u"DESCRICAO"_s},
        {.rotulo = u"Data Emissão Certidão"_s, .campo = u"DATA_EMISSAO_CERTIDAO"_s, .tipo = TipoCampo::Data,
         .nome = u"edtDataEmissao"_s, .largura = 110},
    });
    btnArquivo = Botao(Client(), u"btnArquivo"_s, u"..."_s, u"localiza"_s, 30);
    btnArquivo->OnClick = [this](QObject*) { btnArquivoClick(); };
    Campos->insereApos(u"edtArquivo"_s, btnArquivo);
    // The field layout is added only if it is not already the client area's own layout, because a
    // layout cannot be placed inside itself.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"edtDescricao"_s);
    resize(560, 300);
}

TF_EntidadePecuaristaDocumentos::~TF_EntidadePecuaristaDocumentos()
{
    if (F_EntidadePecuaristaDocumentos == this) F_EntidadePecuaristaDocumentos = nullptr;
}

void TF_EntidadePecuaristaDocumentos::FormShow()
{
    // Types and results are read again at each showing, before the base class shows the row, so
    // its codes find their descriptions.
    for (db::Query* l : {&p_.Q_TiposDocumento, &p_.Q_Resultados}) {
        l->Close();
        l->Open();
    }
    TF_DetailGrid5::FormShow();
}

void TF_EntidadePecuaristaDocumentos::B_GravaClick(QObject*)
{
    // Written in the hub's transaction, committed with the partner.
    ExecutaOnExit();
    // Posting runs validaDocumento and then AfterPost, so the row reaches the table before the
    // dialog closes.
    GravaLinha(p_.Q_Documentos, true);
    Close();
}

void TF_EntidadePecuaristaDocumentos::FormClose(ui::CloseAction& action)
{
    auto& q = p_.Q_Documentos;
    // The save button's own handler is passed as the way to save, so storing on close follows the
    // same path as a click.
    FechaRegistroProtegido(*this, q, action, [this] { B_GravaClick(nullptr); });
}

void TF_EntidadePecuaristaDocumentos::btnArquivoClick()
{
    const QString arquivo = ui::Dialogs::OpenFileName(u"Arquivo"_s, FiltroArquivos(u"Arquivos pdf (*.pdf)|*.pdf"_s));
    if (arquivo.isEmpty() || !QFile::exists(arquivo)) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"O arquivo não foi encontrado!"_s, arquivo);
    auto& q = p_.Q_Documentos;
    ExecutaOnExit();
    // Posting first puts a new document into the table, where the UPDATE below can find it by key.
    // It also means validaDocumento must accept the row before a file can be attached.
    if (Editando(q)) q.Post();
    const QString nome = NomeArmazenado(arquivo);
    db::Query u;
    // The contents and the name are written directly, because the query's own update statement has
    // neither column.
    u.SQL().SetText(kTag + u" UPDATE KORVA_PEC.PECUARISTA_DOCUMENTOS SET ARQUIVO = :ARQUIVO, NOME_ARQUIVO = :NOME_ARQUIVO"
                           " WHERE ID_PECUARISTA_DOCUMENTOS = :ID"_s);
    u.ParamByName(u"ARQUIVO"_s).SetAsBlob(f.readAll());
    u.ParamByName(u"NOME_ARQUIVO"_s).SetAsString(nome);
    u.ParamByName(u"ID"_s).SetValue(Valor(q, "ID_PECUARISTA_DOCUMENTOS"));
    u.ExecSQL();
    // Brings the name into the row in memory, so that dialog and grid show it without a reload.
    // The row is then left in edit for further typing.
    q.Edit();
    Campo(q, "NOME_ARQUIVO").SetAsString(nome);
    q.Post();
    q.Edit();
}

// ---- registration -------------------------------------------------------------------------------

void RegistraPecuarista()
{
    // The number 5 must equal the one the constructor passes to its base. The function given last
    // receives the partner's old and new document.
    RegistraPapel(5, AbreFormulario<TF_Entidade2_Pecuarista>(), [](TF_Entidade2_Detalhe& hub, const QString& antigo, const QString& novo) {
        // The rancher keeps its own copy of the document: it follows, unshown, when it held the old one.
        db::Query p;
        p.SQL().SetText(kTag + u" SELECT CPF_CNPJ FROM KORVA_PEC.PECUARISTA WHERE ID_ENTIDADE = :ID_ENTIDADE"_s);
        p.ParamByName(u"ID_ENTIDADE"_s).SetValue(Valor(hub.qryEntidade, "ID_ENTIDADE"));
        p.Open();
        // A partner without a rancher row is left alone, and so is a rancher whose document
        // already differed from the partner's old one: if the partner goes from A to B, a rancher
        // holding C keeps C.
        if (p.IsEmpty() || Campo(p, "CPF_CNPJ").AsString() != antigo) return;
        auto* f = ui::Form::Create<TF_Entidade2_Pecuarista>(nullptr);
        // Frees the unshown form on leaving this function, also when saving throws.
        ui::FreeAtExit libera(f);
        if (!Editando(f->Q_Pecuarista)) f->Q_Pecuarista.Edit();
        Campo(f->Q_Pecuarista, "CPF_CNPJ").SetAsString(novo);
        // Goes through B_GravaClick like a save by hand, so the new document passes
        // validaPecuarista too.
        f->B_Grava->Click();
    });
}

} // namespace korva::partners
