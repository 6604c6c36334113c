/*
 * Maintains warehouses, their storage addresses and the blocking of an address with its reason.
 * The list form owns the warehouse query; the record form edits that query's current row and owns
 * the address query, whose current row the address dialog edits in turn. The forms share these
 * datasets by reference, so defaults and checks sit in the datasets' AfterInsert and BeforePost
 * handlers. An address needs a stored warehouse, so a new one is saved before the address dialog
 * opens. Checks refuse by throwing: platform::Error carries its message, while platform::Abort
 * follows a message already shown.
 */
#include "materials/Almoxarifado.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/ListaDependente.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;
using db::Query;

namespace {

// The columns a save may write, besides the key. Names joined in by the list's query, such as
// RAZAO_SOCIAL_EMPRESA or NUMERO_CONTA_CONTABIL, belong to other tables and must stay out. A
// column missing here is shown but not saved.
const QString kColunasAlmoxarifado = u"CODIGO_EMPRESA, NOME, LOCAL, CENTRAL, VALORIZA_ESTOQUE, CODIGO_CONTA_CONTABIL, UTILIZA_PALLET,"
                                      " CODIGO_OBJETO_CUSTO, PERMITE_ALTERAR_CONTA_CORRENTE, TERCEIROS, ID_ENTIDADE_RELACIONADA,"
                                      " DEVOLUCAO, ATIVO"_s;
// SITUACAO is not among them, so saving an address does not write its blocking state. The key is
// in the list as well; comandos skips it there and adds it to the insert by itself.
const QString kColunasEndereco = u"ID_ENDERECO_ALMOXARIFADO, DESCRICAO, CODIGO_ALMOXARIFADO, BUSCA, ID_CAMARA, UNICO,"
                                  " ID_DESTINO_ABATE, TIPO_ENDERECO, NUMERO_POSICOES, ATIVO, MODO_ARMAZENAGEM,"
                                  " PERMITE_MISTURAR_PRODUTOS"_s;

// Insert, modify and delete statements of `tabela` keyed by `chave`, writing `colunas`.
void comandos(db::UpdateSQL& u, const QString& tabela, const QString& chave, const QString& colunas, bool chaveNaInsercao)
{
    // With table T, key K, columns "A, B" and chaveNaInsercao true, the results are "insert into T
    // (K, A, B) values (:K, :A, :B)", "update T set A = :A, B = :B where K = :OLD_K" and "delete
    // from T where K = :OLD_K".
    QStringList nomes, valores, sets;
    if (chaveNaInsercao) {
        nomes << chave;
        valores << u":"_s + chave;
    }
    for (QString c : colunas.split(u',')) {
        c = c.trimmed();
        // Without this a key named in `colunas` would stand twice in the insert and be rewritten
        // by the update.
        if (c == chave) continue;
        nomes << c;
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    u.InsertSQL().SetText(u"insert into %1 (%2)\nvalues (%3)"_s.arg(tabela, nomes.join(u", "_s), valores.join(u", "_s)));
    u.ModifySQL().SetText(u"update %1\n   set %2\n where %3 = :OLD_%3"_s.arg(tabela, sets.join(u",\n       "_s), chave));
    u.DeleteSQL().SetText(u"delete from %1 where %2 = :OLD_%2"_s.arg(tabela, chave));
}

// The first row of a statement with its values bound in order (:1, :2...); null when none.
std::unique_ptr<Query> consulta(const QString& sql, const QVariantList& valores)
{
    auto q = std::make_unique<Query>(u"Data_Base"_s);
    q->SQL().SetText(sql);
    // Parameters count from 1, so the value at index 0 goes to :1. A statement may repeat a
    // parameter, as kRegraEmpresaConta does with :1, and still takes one value for it.
    for (int i = 0; i < valores.size(); ++i) q->ParamByName(QString::number(i + 1)).SetValue(valores[i]);
    q->Open();
    // Callers test the pointer instead of the dataset. A query that is returned stands open on its
    // first row and is freed with the pointer.
    if (q->IsEmpty()) return nullptr;
    return q;
}

// The accounts a warehouse of the company may take: the company's own, or
// those of a company whose branch it is.
const QString kRegraEmpresaConta = u"(C.CODIGO_EMPRESA = :1 OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
                                    " WHERE F.CODIGO_EMPRESA_FILIAL = :1))"_s;

std::unique_ptr<Query> conta(const QVariant& empresa, const QVariant& numero)
{
    // Finds an account by its number, not by its internal code. The rule can match the same number
    // in more than one company, and then the lowest CODIGO_CONTA_CONTABIL wins. Inactive accounts
    // and accounts with children are returned as well: ATIVA and POSSUI_FILHOS come along so that
    // antesDeGravar can refuse them with a message of their own.
    return consulta(u"SELECT C.CODIGO_CONTA_CONTABIL, C.ATIVA, C.DESCRICAO,"
                    "       PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) POSSUI_FILHOS\n"
                    "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                    " WHERE C.CONTA = :2 AND "_s + kRegraEmpresaConta + u"\n ORDER BY C.CODIGO_CONTA_CONTABIL LIMIT 1"_s,
                    {empresa, numero});
}


// The address list's SQL spells this text out for its SITUACAO_CAMARA column, so a change of
// wording concerns both places.
const QString kBloqueado = u"ENDEREÇO BLOQUEADO"_s;

QString avisoCodigoEmUso(DataSet& e)
{
    // Used by the check before the post and by the unique-index refusal in B_GravaClick, so the
    // user reads the same words in both cases. It takes the code from the current row, which must
    // still be the refused one.
    return u"Atenção! Já existe um endereço ativo cadastrado com o código "_s + Campo(e, "BUSCA").AsString() + u"!"_s;
}

} // namespace

// ---- list -----------------------------------------------------------------------------

TF_Almoxarifado::TF_Almoxarifado(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Almoxarifado"_s, u"Almoxarifados"_s, u"Q_Almoxarifado"_s, u"Upd_Almoxarifado"_s,
                               u"DS_Almoxarifado"_s},
                       u"SELECT /*PRG # 1466*/ A.*, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
                        "       C.CONTA NUMERO_CONTA_CONTABIL, C.DESCRICAO DESCRICAO_CONTA_CONTABIL,\n"
                        "       O.DESCRICAO DESCRICAO_OBJETO_CUSTO, EN.CODIGO_ENTIDADE, EN.NOME NOME_ENTIDADE\n"
                        "  FROM KORVA_MAT.ALMOXARIFADO A\n"
                        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA\n"
                        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL\n"
                        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = A.CODIGO_OBJETO_CUSTO\n"
                        "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = A.ID_ENTIDADE_RELACIONADA\n"
                        " WHERE (:CODIGO_EMPRESA = 0 OR A.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
                        "   AND A.ATIVO = :ATIVO\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY A.CODIGO_ALMOXARIFADO"_s,
                       {{u"CODIGO_ALMOXARIFADO"_s, u"Almoxarifado"_s, 90},
                        {u"NOME"_s, u"Nome"_s, 260},
                        {u"LOCAL"_s, u"Local"_s, 200},
                        {u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70},
                        {u"RAZAO_SOCIAL_EMPRESA"_s, u"Razão Social"_s, 260}}),
      Q_Empresa(u"Data_Base"_s)
{
    // The last argument is true because AfterInsert sets the key itself, so the insert statement
    // has to send it.
    comandos(Upd_Almoxarifado, u"KORVA_MAT.ALMOXARIFADO"_s, u"CODIGO_ALMOXARIFADO"_s, kColunasAlmoxarifado, true);
    Q_Empresa.Name = u"Q_Empresa"_s;
    // The extra row 0, "<Todas>", works together with the list's condition ":CODIGO_EMPRESA = 0 OR
    // ...", which lets the warehouses of every company through when 0 is bound. The other rows are
    // the companies the user has permission for.
    Q_Empresa.SQL().SetText(u"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM (\n"
                             "  SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
                             "    FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                             "  UNION ALL SELECT 0, '<Todas>') X\n"
                             " ORDER BY RAZAO_SOCIAL"_s);

    auto* topo = new QWidget(Client());
    auto* linha = new QHBoxLayout(topo);
    linha->setContentsMargins(0, 0, 0, 0);
    Combo_Empresa = new ui::ComboBox(topo);
    Combo_Empresa->setObjectName(u"Combo_Empresa"_s);
    Combo_Empresa->setMinimumWidth(320);
    rdgAtivo = new ui::RadioGroup(u"Situação"_s, topo);
    rdgAtivo->setObjectName(u"rdgAtivo"_s);
    // Reabre and ReabreEnderecos translate the item index into the ATIVO value, so "Inativos" has
    // to stay at index 1.
    rdgAtivo->SetItems({u"Ativos"_s, u"Inativos"_s});
    rdgAtivo->SetColumns(2);
    rdgAtivo->SetItemIndex(0);
    linha->addWidget(Rotulo(topo, u"Empresa"_s, Combo_Empresa));
    linha->addWidget(Combo_Empresa);
    linha->addSpacing(12);
    linha->addWidget(rdgAtivo);
    linha->addStretch(1);
    ClientLayout()->insertWidget(0, topo);
    // Chosen from the list as it closes (not while the arrows walk it).
    connect(Combo_Empresa, &QComboBox::activated, this, [this](int) { ui::guarded([this] { Reabre(); }); });
    // Assigned after SetItemIndex(0), so setting the starting item cannot reach Reabre while the
    // form is still being built.
    rdgAtivo->OnClick = [this](QObject*) { Reabre(); };

    DBGrid1->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cores) {
        cores.Text = Campo(Q_Almoxarifado, "ATIVO").AsInteger() == 1 ? QColor(Qt::black) : QColor(Qt::red);
    };
    Q_Almoxarifado.AfterInsert = [this](DataSet& q) {
        // The key is set on insertion and not on saving, because the record form already shows it
        // and ReabreEnderecos binds it to look for the addresses.
        Campo(q, "CODIGO_ALMOXARIFADO").SetAsFloat(ProximoSequencial(u"korva_mat.sq_almoxarifado"_s));
        for (const char* c : {"CENTRAL", "VALORIZA_ESTOQUE", "UTILIZA_PALLET", "PERMITE_ALTERAR_CONTA_CORRENTE", "TERCEIROS", "DEVOLUCAO"})
            Campo(q, c).SetAsInteger(0);
        Campo(q, "ATIVO").SetAsInteger(1);
        // A company chosen above the list becomes the new warehouse's company. With "<Todas>" the
        // value is 0 and both fields stay empty for the user to fill.
        if (const qlonglong e = EmpresaEscolhida(); e != 0) {
            Campo(q, "CODIGO_EMPRESA").SetValue(e);
            // The company's name is a joined column, which the database fills only when the list
            // is read again, so a new row needs it written here.
            Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, e));
        }
    };
    Q_Almoxarifado.BeforePost = [this](DataSet& q) { antesDeGravar(q); };
    resize(900, 480);
}

void TF_Almoxarifado::FormCreate()
{
    TF_ListaRegistro::FormCreate();
    // One record form serves the whole life of the list. It keeps a reference to this form, so
    // FormDestroy frees it while the list and its query still exist.
    F_Almoxarifado_Detalhe = ui::Form::Create<TF_Almoxarifado_Detalhe>(*this);
}

void TF_Almoxarifado::FormShow()
{
    TF_ListaRegistro::FormShow();
    Q_Empresa.Close();
    Q_Empresa.Open();
    // empresas_ and nomes grow in step, so item i of the combo belongs to empresas_[i]. Skipping
    // or sorting rows in one of them alone would make EmpresaEscolhida give the wrong company.
    empresas_.clear();
    QStringList nomes;
    for (Q_Empresa.First(); !Q_Empresa.Eof(); Q_Empresa.Next()) {
        empresas_ << Campo(Q_Empresa, "CODIGO_EMPRESA").Value().toLongLong();
        nomes << Campo(Q_Empresa, "RAZAO_SOCIAL").AsString();
    }
    Combo_Empresa->SetItems(nomes);
    // The names are sorted, so "<Todas>" is found by its code 0 and not by a fixed position. If it
    // were not found, the index -1 would leave nothing chosen, which EmpresaEscolhida also reads
    // as 0.
    Combo_Empresa->SetItemIndex(int(empresas_.indexOf(0)));
    Reabre();
}

void TF_Almoxarifado::FormDestroy()
{
    TF_ListaRegistro::FormDestroy();
    if (F_Almoxarifado_Detalhe) F_Almoxarifado_Detalhe->Free();
    F_Almoxarifado_Detalhe = nullptr;
}

qlonglong TF_Almoxarifado::EmpresaEscolhida() const
{
    const int i = Combo_Empresa->ItemIndex();
    // No choice, or an index beyond the list, counts as 0 and therefore as all companies.
    return i >= 0 && i < empresas_.size() ? empresas_[i] : 0;
}

void TF_Almoxarifado::Reabre()
{
    Q_Almoxarifado.Close();
    // Index 1 binds 0 (inactive); index 0, and also no choice at all, binds 1.
    Q_Almoxarifado.ParamByName(u"ATIVO"_s).SetAsInteger(rdgAtivo->ItemIndex() == 1 ? 0 : 1);
    Q_Almoxarifado.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(EmpresaEscolhida());
    Q_Almoxarifado.Open();
}

void TF_Almoxarifado::B_NovoClick(QObject*)
{
    F_Almoxarifado_Detalhe->NovoRegistro(Q_Almoxarifado);
    ReabreNoRegistro();
}

void TF_Almoxarifado::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    F_Almoxarifado_Detalhe->AlteraRegistro(Q_Almoxarifado);
    ReabreNoRegistro();
}

// After the record form the list reloads on the row it left current (the
// saved one), so the buyer does not have to look for it again.
void TF_Almoxarifado::ReabreNoRegistro()
{
    // Read before Reabre closes the query. With no current row the value stays null and the
    // reopened list is not moved.
    const QVariant codigo = Q_Almoxarifado.Active() && !Q_Almoxarifado.IsEmpty() ? Valor(Q_Almoxarifado, "CODIGO_ALMOXARIFADO") : QVariant();
    Reabre();
    // The saved row may no longer fit the filters, for example a warehouse just made inactive
    // while "Ativos" is chosen; then there is no such row to go to.
    if (!codigo.isNull()) Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, codigo);
}

void TF_Almoxarifado::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    F_Almoxarifado_Detalhe->ExcluiRegistro(Q_Almoxarifado, true);
}

// Runs on each post of the warehouse, whichever form asks for it. It turns what the user typed
// into what is stored, the entity's code into its id and the account's number into its code, and
// refuses the post by throwing. An inactive warehouse gets the entity's id but skips the account
// and entity checks.
void TF_Almoxarifado::antesDeGravar(DataSet& q)
{
    // The id is worked out again from the visible code on each post, so clearing the code also
    // clears the link.
    const QVariant entidade = Valor(q, "CODIGO_ENTIDADE");
    Campo(q, "ID_ENTIDADE_RELACIONADA")
        .SetValue(framework::Vazio(entidade) ? QVariant()
                                  : RetornaCampo(u"KORVA_VEN.ENTIDADE"_s, u"ID_ENTIDADE"_s, u"CODIGO_ENTIDADE"_s, {}, entidade));
    // An inactive warehouse takes its addresses along when it is written
    // (the record form's save hook, inside the save's transaction).
    if (Campo(q, "ATIVO").AsInteger() != 1) return;

    // Cleared before the look-up, so that emptying the account number does not leave the former
    // account stored behind an empty field.
    Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
    if (!framework::Vazio(Valor(q, "NUMERO_CONTA_CONTABIL"))) {
        // The account is searched under the warehouse's current company, so the same number can
        // lead to another account once the company changes.
        if (auto c = conta(Valor(q, "CODIGO_EMPRESA"), Campo(q, "NUMERO_CONTA_CONTABIL").AsFloat())) {
            if (Campo(*c, "ATIVA").AsInteger() == 0) throw platform::Error(u"A conta contábil não está ativa !"_s);
            if (Campo(*c, "POSSUI_FILHOS").AsInteger() > 0) throw platform::Error(u"A conta contábil não é do último nível !"_s);
            Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(*c, "CODIGO_CONTA_CONTABIL"));
        }
    }

    // This is the id set at the start of the method, so the checks concern the entity now being
    // saved. Empty or 0 means no entity and ends the checks.
    const QVariant id = Valor(q, "ID_ENTIDADE_RELACIONADA");
    if (framework::Vazio(id) || id.toDouble() == 0) return;
    if (EntidadeAtiva(id.toDouble()) == 0)
        throw platform::Error(u"Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "_s);
    // An entity may be linked to one warehouse at most. The search does not look at ATIVO, so an
    // inactive warehouse holds on to its entity too, and excluding the row's own code lets an
    // unchanged warehouse be saved again.
    if (auto outro = consulta(u"SELECT CODIGO_ALMOXARIFADO, NOME FROM KORVA_MAT.ALMOXARIFADO"
                              " WHERE ID_ENTIDADE_RELACIONADA = :1 AND CODIGO_ALMOXARIFADO <> :2"_s,
                              {id, Valor(q, "CODIGO_ALMOXARIFADO")}))
        throw platform::Error(u"Atenção! Entidade relacionada já vinculado ao Almoxarifado ( "_s + Campo(*outro, "CODIGO_ALMOXARIFADO").AsString() +
                              u" - "_s + Campo(*outro, "NOME").AsString() + u") ! "_s);
}

// ---- record form ----------------------------------------------------------------------

TF_Almoxarifado_Detalhe::TF_Almoxarifado_Detalhe(TF_Almoxarifado& lista)
    : TF_DetailGrid5(&lista), Q_Enderecamento(u"Data_Base"_s), DS_Enderecamento(&Q_Enderecamento), lista_(lista)
{
    setObjectName(u"F_Almoxarifado_Detalhe"_s);
    SetCaption(u"Detalhes do Almoxarifado"_s);
    // The form works on the list's own query and data source, not on a copy: a post from here runs
    // the list's BeforePost, and typed values land in the list's current row.
    db::Query& q = lista.Q_Almoxarifado;
    db::DataSource* ds = &lista.Fonte;

    const QString empresas = u"SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA\n"
                              " WHERE KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1 ORDER BY RAZAO_SOCIAL"_s;
    // The table below describes the form row by row. The `nome` texts are also look-up keys:
    // controle, codificado and get use them further down and in FormShow, so renaming a field
    // means changing those calls too.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_ALMOXARIFADO"_s, .nome = u"DBEdit1"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"DBEdit2"_s, .tamanho = 60, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Local"_s, .campo = u"LOCAL"_s, .nome = u"DBEdit3"_s, .tamanho = 60, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit4"_s, .largura = 70,
         .codigo = {.pesquisa = empresas, .tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s,
                    .chave = u"CODIGO_EMPRESA"_s, .porPalavra = false,
                    .pesquisar = [empresas] { return PesquisaCodigo(empresas, false, 1); }}},
        {.rotulo = u"Almoxarifado Central"_s, .campo = u"CENTRAL"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Valoriza Estoque"_s, .campo = u"VALORIZA_ESTOQUE"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox2"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA_CONTABIL"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit5"_s,
         .largura = 90,
         .codigo = {.busca = [&q](const QVariant& numero) {
                        // The company is read when the search runs, through the captured query,
                        // and not when the form is built, since the form serves many warehouses.
                        // An unknown number gives an empty description.
                        auto c = conta(Valor(q, "CODIGO_EMPRESA"), numero.toDouble());
                        return c ? Campo(*c, "DESCRICAO").AsString() : QString();
                    },
                    .pesquisar = [&q] {
                        // Written with format 'f' and no decimals: the default format has six
                        // significant digits and would turn 12345678 into 1.23457e+07, which is no
                        // use inside the SQL text.
                        const QString e = QString::number(Campo(q, "CODIGO_EMPRESA").AsFloat(), 'f', 0);
                        // The company rule of kRegraEmpresaConta again, with the code put into the
                        // text instead of bound. The other two conditions, active and without
                        // children, are those antesDeGravar enforces, so an account picked here
                        // passes them.
                        return PesquisaCodigo2(u"SELECT C.CONTA \"Conta\", C.DESCRICAO \"Descrição\", C.CLASSIFICACAO \"Classificação\"\n"
                                               "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                                               " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND C.ATIVA = 1\n"
                                               "   AND (C.CODIGO_EMPRESA = %1 OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA"
                                               " FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = %1))"_s.arg(e),
                                               1, 2, Operador::Contendo);
                    }}},
        {.rotulo = u"Objeto Custo"_s, .campo = u"CODIGO_OBJETO_CUSTO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit6"_s,
         .largura = 90,
         .codigo = {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [] {
                        // The pair 2, 1 follows the column order of this select, where the
                        // description comes first and the code second. The account and entity
                        // searches list the code first and pass 1, 2.
                        return PesquisaCodigo2(u"SELECT DESCRICAO \"Descrição\", CODIGO_OBJETO_CUSTO \"Código\""
                                               " FROM KORVA_GER.OBJETO_CUSTO"_s, 2, 1, Operador::Contendo);
                    }}},
        {.rotulo = u"Tipo Estoque"_s, .campo = u"TERCEIROS"_s, .tipo = TipoCampo::Opcoes, .nome = u"rdgTerceiros"_s,
         .itens = {u"Estoque Próprio"_s, u"Estoque Próprio em Posse de Terceiro"_s, u"Estoque de Terceiro"_s},
         .valores = {u"0"_s, u"1"_s, u"2"_s}, .colunas = 3},
        {.rotulo = u"Entidade"_s, .campo = u"CODIGO_ENTIDADE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit7"_s, .largura = 90,
         .codigo = {.pesquisar = [] {
                        // Offers entities that are also customers. EXISTS, unlike a join, keeps
                        // one line per entity even when it has several CLIENTE rows.
                        return PesquisaCodigo2(u"SELECT V.CODIGO_ENTIDADE \"Código\", V.NOME \"Razão Social\", V.CGC \"CNPJ\"\n"
                                               "  FROM KORVA_VEN.V_ENTIDADE V\n"
                                               " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE CL WHERE CL.ID_ENTIDADE = V.ID_ENTIDADE)"_s,
                                               1, 2, Operador::Finalizado);
                    },
                    .aoSair = [&q](CampoCodificado& c) {
                        // Leaving the field looks the entity up again by the code in the row. An
                        // empty code clears the name here; the id follows at the post, where
                        // antesDeGravar works it out from the code.
                        const QVariant codigo = Valor(q, "CODIGO_ENTIDADE");
                        if (framework::Vazio(codigo)) {
                            if (Editando(q)) Campo(q, "NOME_ENTIDADE").Clear();
                            c.Descricao->clear();
                            return;
                        }
                        auto e = consulta(u"SELECT ID_ENTIDADE, NOME, ATIVA FROM KORVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :1"_s,
                                          {codigo});
                        // The fields are written only while the warehouse is being edited; the
                        // label beside the code is set in either case, so a record that is merely
                        // viewed shows it too.
                        if (Editando(q)) {
                            Campo(q, "NOME_ENTIDADE").SetValue(e ? Valor(*e, "NOME") : QVariant());
                            Campo(q, "ID_ENTIDADE_RELACIONADA").SetValue(e ? Valor(*e, "ID_ENTIDADE") : QVariant());
                        }
                        c.Descricao->SetCaption(e ? Campo(*e, "NOME").AsString() : QString());
                        // An inactive entity has already been written into the row at this point.
                        // The warning, the returned focus and the Abort keep the user on the
                        // field, and antesDeGravar refuses the entity again on saving.
                        if (e && EntidadeAtiva(Campo(*e, "ID_ENTIDADE").AsFloat()) == 0) {
                            ui::Dialogs::MessageDlg(u"Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro"
                                                    " de Entidades! "_s,
                                                    ui::MsgDlgType::Warning, ui::mbOK);
                            c.Edit->setFocus(Qt::OtherFocusReason);
                            throw platform::Abort();
                        }
                    }}},
        {.rotulo = u"Almoxarifado para Devolução /Controle Qualidade"_s, .campo = u"DEVOLUCAO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox3"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Ativo"_s, .campo = u"ATIVO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox4"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
    });
    // The form's client area has its layout already: the rows go into it, above the addresses.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    rdgTerceiros = Campos->get<ui::DBRadioGroup>("rdgTerceiros");
    // Loading a record can move the group to another item before the form is on screen. Without
    // the visibility test, tipoEstoque could then clear the entity of a warehouse that was only
    // being opened.
    rdgTerceiros->OnClick = [this](QObject*) {
        if (isVisible()) tipoEstoque();
    };
    // The company's and the account's names are kept beside their codes.
    Campos->codificado(u"DBEdit4"_s)->AoEncontrar = [&q](CampoCodificado& c) {
        // The name is a joined column that no statement saves; written into the row, it matches
        // the new code until the list is read again.
        if (Editando(q)) Campo(q, "RAZAO_SOCIAL_EMPRESA").SetAsString(c.Descricao->Caption());
    };
    Campos->codificado(u"DBEdit4"_s)->AoLimpar = [&q](CampoCodificado&) {
        if (Editando(q)) Campo(q, "RAZAO_SOCIAL_EMPRESA").Clear();
    };
    Campos->codificado(u"DBEdit5"_s)->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "DESCRICAO_CONTA_CONTABIL").SetAsString(c.Descricao->Caption());
    };
    Campos->codificado(u"DBEdit6"_s)->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "DESCRICAO_OBJETO_CUSTO").SetAsString(c.Descricao->Caption());
    };

    // Addresses.
    Q_Enderecamento.Name = u"Q_Enderecamento"_s;
    // Two meanings meet here: the parameter :SITUACAO is compared with E.ATIVO and selects active
    // or inactive addresses, while the column E.SITUACAO holds the blocking state, "B" or "D".
    Q_Enderecamento.SQL().SetText(
        u"SELECT /*PRG # 1467*/ E.*, C.CODIGO_CAMARA, C.DESCRICAO CAMARA, D.DESCRICAO DESCRICAO_DESTINO,\n"
         "       CASE E.TIPO_ENDERECO WHEN 'U' THEN 'Único' WHEN 'C' THEN 'Coletivo' ELSE 'Livre' END DESCRICAO_TIPO,\n"
         "       CASE WHEN E.SITUACAO = 'B' THEN 'ENDEREÇO BLOQUEADO' END SITUACAO_CAMARA,\n"
         "       CASE WHEN E.SITUACAO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END DESCRICAO_SITUACAO\n"
         "  FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E\n"
         "  LEFT JOIN KORVA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
         "  LEFT JOIN KORVA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = E.ID_DESTINO_ABATE\n"
         " WHERE E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO\n"
         "   AND E.ATIVO = :SITUACAO\n"
         " ORDER BY E.BUSCA"_s);
    Q_Enderecamento.SetCachedUpdates(true);
    // The select joins other tables, so the writing statements come from this object and concern
    // the address table alone.
    Q_Enderecamento.SetUpdateObject(&Upd_Enderecamento);
    Upd_Enderecamento.Name = u"Upd_Enderecamento"_s;
    comandos(Upd_Enderecamento, u"KORVA_MAT.ENDERECO_ALMOXARIFADO"_s, u"ID_ENDERECO_ALMOXARIFADO"_s, kColunasEndereco, true);
    // Defaults of a new address: type "L" (Livre) with 0 positions, active, unblocked ("D"),
    // storage by boxes or pieces ("C") and products may be mixed. The warehouse's code comes from
    // the row being edited, which is why that row must have one first.
    Q_Enderecamento.AfterInsert = [this, &q](DataSet& e) {
        Campo(e, "ID_ENDERECO_ALMOXARIFADO").SetAsFloat(ProximoSequencial(u"korva_mat.sq_endereco_almoxarifado"_s));
        Campo(e, "CODIGO_ALMOXARIFADO").SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
        Campo(e, "UNICO").SetAsInteger(0);
        Campo(e, "TIPO_ENDERECO").SetAsString(u"L"_s);
        Campo(e, "NUMERO_POSICOES").SetAsInteger(0);
        Campo(e, "ATIVO").SetAsInteger(1);
        Campo(e, "SITUACAO").SetAsString(u"D"_s);
        Campo(e, "MODO_ARMAZENAGEM").SetAsString(u"C"_s);
        Campo(e, "PERMITE_MISTURAR_PRODUTOS").SetAsInteger(1);
        // Proposes the next address code: with 37 as the highest in the warehouse, inactive
        // addresses included, it gives 38; in a warehouse without addresses COALESCE makes it 0 +
        // 1 = 1. An aggregate without grouping returns one row even from an empty table, so `b` is
        // not null. The user may type another code, which antesDeGravarEndereco then checks.
        auto b = consulta(u"SELECT COALESCE(MAX(BUSCA), 0) + 1 B FROM KORVA_MAT.ENDERECO_ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :1"_s,
                          {Valor(q, "CODIGO_ALMOXARIFADO")});
        Campo(e, "BUSCA").SetValue(Valor(*b, "B"));
    };
    Q_Enderecamento.BeforePost = [this](DataSet& e) { antesDeGravarEndereco(e); };
    Q_Enderecamento.AfterScroll = [this](DataSet&) { mostraBloqueio(); };
    Q_Enderecamento.AfterOpen = [this](DataSet&) {
        // On an empty list mostraBloqueio leaves the caption as it was, so the button is disabled
        // instead.
        b_BloqueioDesbloqueio->setEnabled(!Q_Enderecamento.IsEmpty());
        mostraBloqueio();
    };

    GroupBoxEnderecos = new ui::GroupBox(u"Endereços"_s, Client());
    GroupBoxEnderecos->setObjectName(u"GroupBoxEnderecos"_s);
    auto* ge = new QVBoxLayout(GroupBoxEnderecos);
    rdgSituacaoEnd = new ui::RadioGroup(u"Situação"_s, GroupBoxEnderecos);
    rdgSituacaoEnd->setObjectName(u"rdgSituacaoEnd"_s);
    rdgSituacaoEnd->SetItems({u"Ativos"_s, u"Inativos"_s});
    rdgSituacaoEnd->SetColumns(2);
    rdgSituacaoEnd->SetItemIndex(0);
    rdgSituacaoEnd->OnClick = [this](QObject*) { ReabreEnderecos(); };
    auto* situacao = new QHBoxLayout;
    situacao->addWidget(rdgSituacaoEnd);
    situacao->addStretch(1);
    ge->addLayout(situacao);
    DBGrid1 = new ui::DBGrid(GroupBoxEnderecos);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Enderecamento);
    // Wide enough for the chambers' and destinations' names at a 1366-pixel screen;
    // the description takes what is left.
    ui::GridColumn descricao(u"DESCRICAO"_s, u"Descrição"_s, 200);
    // Without a stretching column the grid would leave unused space on wide windows.
    descricao.Stretch = true;
    DBGrid1->SetColumns({{u"BUSCA"_s, u"Código End."_s, 80},
                         descricao,
                         {u"CODIGO_CAMARA"_s, u"Código"_s, 55},
                         {u"CAMARA"_s, u"Câmara"_s, 210},
                         {u"DESCRICAO_TIPO"_s, u"Tipo"_s, 70},
                         {u"ID_DESTINO_ABATE"_s, u"Código"_s, 55},
                         {u"DESCRICAO_DESTINO"_s, u"Destino Abate"_s, 220},
                         {u"DESCRICAO_SITUACAO"_s, u"Situação"_s, 100}});
    DBGrid1->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cores) {
        // "B" is the blocked state, so blocked addresses stand out in red; the colour says nothing
        // about active or inactive.
        cores.Text = Campo(Q_Enderecamento, "SITUACAO").AsString() == u"B"_s ? QColor(Qt::red) : QColor(Qt::black);
    };
    // The helper provides the add, change and delete buttons and the flow around them. This form
    // supplies the two steps that depend on it: GravaPai, which settles the warehouse, and
    // AbreRegistro, which opens the dialog.
    Enderecos = new ListaDependente(GroupBoxEnderecos, DBGrid1, Q_Enderecamento);
    b_adiciona = Enderecos->Adiciona;
    b_modifica = Enderecos->Modifica;
    b_exclui = Enderecos->Exclui;
    b_BloqueioDesbloqueio = Botao(GroupBoxEnderecos, u"b_BloqueioDesbloqueio"_s, u"&Bloquear"_s, {}, 100);
    Enderecos->botoes()->insertWidget(3, b_BloqueioDesbloqueio);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(DBGrid1, 1);
    corpo->addLayout(Enderecos->botoes());
    ge->addLayout(corpo, 1);
    ClientLayout()->addWidget(GroupBoxEnderecos, 1);
    // The answer is true whenever gravaAntes returns; a refused warehouse leaves it as an
    // exception instead.
    Enderecos->GravaPai = [this] {
        gravaAntes();
        return true;
    };
    Enderecos->AbreRegistro = [this](bool novo) {
        // The list is read again afterwards, also when the dialog failed.
        struct Reabre {
            TF_Almoxarifado_Detalhe* f;
            ~Reabre()
            {
                // The destructor also runs while an exception from the dialog is on its way out.
                // An exception leaving a destructor would end the program, so a failed reading is
                // dropped here.
                try {
                    f->ReabreEnderecos();
                } catch (...) {
                }
            }
        } reabre{this};
        if (novo) F_Enderecamento->NovoRegistro(Q_Enderecamento);
        else F_Enderecamento->AlteraRegistro(Q_Enderecamento);
    };
    b_BloqueioDesbloqueio->OnClick = [this](QObject* s) { b_BloqueioDesbloqueioClick(s); };

    FirstTabField = Campos->controle(u"DBEdit2"_s);
    resize(1200, 640);
}

void TF_Almoxarifado_Detalhe::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    // An inactive warehouse makes its addresses inactive with it, in the save's transaction.
    OnCommit = [&q = lista_.Q_Almoxarifado](bool exclusao) {
        // For an inactive warehouse the addresses still active are switched off. Activating the
        // warehouse again does not bring them back, since the hook returns at once for ATIVO = 1;
        // they have to be activated one by one.
        if (exclusao || Campo(q, "ATIVO").AsInteger() == 1) return;
        Query u(u"Data_Base"_s);
        u.SQL().SetText(u"UPDATE KORVA_MAT.ENDERECO_ALMOXARIFADO SET ATIVO = 0 WHERE CODIGO_ALMOXARIFADO = :1 AND ATIVO <> 0"_s);
        u.ParamByName(u"1"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
        u.ExecSQL();
    };
    F_Enderecamento = ui::Form::Create<TF_Almoxarifado_Detalhe_Enderecamento>(*this);
    // The button helper was built in the constructor, before the dialog existed, so it receives
    // the dialog here.
    Enderecos->Registro = F_Enderecamento;
}

void TF_Almoxarifado_Detalhe::FormDestroy()
{
    TF_DetailGrid5::FormDestroy();
    // The address dialog refers to this form's query and data source, so it goes while they still
    // exist.
    if (F_Enderecamento) F_Enderecamento->Free();
    F_Enderecamento = nullptr;
}

void TF_Almoxarifado_Detalhe::habilitaEntidade(bool sim)
{
    // The edit and its search button change together; otherwise the search could still fill a
    // field that is locked for typing.
    auto* c = Campos->codificado(u"DBEdit7"_s);
    Habilita(c->Edit, sim);
    c->Botao->setEnabled(sim);
}

void TF_Almoxarifado_Detalhe::FormShow()
{
    Campos->controle(u"DBEdit2"_s)->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid5::FormShow();
    // The form is kept between records, so the filter goes back to "Ativos" on each show. This
    // comes before ReabreEnderecos, which reads it.
    rdgSituacaoEnd->SetItemIndex(0);
    b_BloqueioDesbloqueio->SetGlyph({});
    ReabreEnderecos();
    db::Query& q = lista_.Q_Almoxarifado;
    const int terceiros = Campo(q, "TERCEIROS").AsInteger();
    // A first setting by stock type, which stands when the warehouse is neither being edited nor
    // inserted. The two branches below override it.
    habilitaEntidade(terceiros == 1 || terceiros == 2);
    auto* empresa = Campos->codificado(u"DBEdit4"_s);
    auto* valoriza = Campos->controle(u"DBCheckBox2"_s);
    // For an existing warehouse the company, the stock type, the valuation mark and the entity are
    // fixed.
    if (q.State() == db::DataSetState::Edit) {
        for (QWidget* w : {valoriza, static_cast<QWidget*>(rdgTerceiros)}) w->setEnabled(false);
        Habilita(empresa->Edit, false);
        empresa->Botao->setEnabled(false);
        habilitaEntidade(false);
    } else if (q.State() == db::DataSetState::Insert) {
        // The same form may have locked these controls for the previous record, so an insertion
        // has to unlock them explicitly. The entity stays locked until tipoEstoque sees type 1 or
        // 2.
        for (QWidget* w : {valoriza, static_cast<QWidget*>(rdgTerceiros)}) w->setEnabled(true);
        Habilita(empresa->Edit, true);
        empresa->Botao->setEnabled(true);
        habilitaEntidade(false);
    }
}

void TF_Almoxarifado_Detalhe::tipoEstoque()
{
    db::Query& q = lista_.Q_Almoxarifado;
    const int t = rdgTerceiros->ItemIndex();
    // Types 1 and 2 involve a third party, as holder or as owner of the stock, and open the entity
    // field. Own stock (0), or no choice, goes on to clear and lock it.
    if (t == 1 || t == 2) {
        habilitaEntidade(true);
        return;
    }
    // Code, name and id are cleared together, so that no link to an entity remains behind the
    // locked, empty field.
    if (Editando(q)) {
        Campo(q, "CODIGO_ENTIDADE").Clear();
        Campo(q, "NOME_ENTIDADE").Clear();
        Campo(q, "ID_ENTIDADE_RELACIONADA").Clear();
        Campos->codificado(u"DBEdit7"_s)->Descricao->clear();
    }
    habilitaEntidade(false);
}

void TF_Almoxarifado_Detalhe::ReabreEnderecos()
{
    // Read again after a dialog, the list stays on the address worked on: the
    // block button next clicked acts on it.
    const QVariant atual = Q_Enderecamento.Active() && !Q_Enderecamento.IsEmpty()
                               ? Valor(Q_Enderecamento, "ID_ENDERECO_ALMOXARIFADO")
                               : QVariant();
    // Closing loses the current row, which is why its id was read first.
    Q_Enderecamento.Close();
    Q_Enderecamento.ParamByName(u"CODIGO_ALMOXARIFADO"_s).SetValue(Valor(lista_.Q_Almoxarifado, "CODIGO_ALMOXARIFADO"));
    Q_Enderecamento.ParamByName(u"SITUACAO"_s).SetAsInteger(rdgSituacaoEnd->ItemIndex() == 1 ? 0 : 1);
    Q_Enderecamento.Open();
    // With one row or none there is nowhere else to go. An address that changed between active and
    // inactive in the dialog is no longer in this list.
    if (!framework::Vazio(atual) && Q_Enderecamento.RecordCount() > 1) Q_Enderecamento.Locate(u"ID_ENDERECO_ALMOXARIFADO"_s, atual);
}

void TF_Almoxarifado_Detalhe::mostraBloqueio()
{
    // The caption names what a click will do, the opposite of the current state: a blocked address
    // ("B") shows "&Desbloquear". Another value leaves the caption unchanged.
    if (!Q_Enderecamento.Active() || Q_Enderecamento.IsEmpty()) return;
    const QString s = Campo(Q_Enderecamento, "SITUACAO").AsString();
    if (s == u"B"_s) b_BloqueioDesbloqueio->SetCaption(u"&Desbloquear"_s);
    else if (s == u"D"_s) b_BloqueioDesbloqueio->SetCaption(u"&Bloquear"_s);
}

// An address belongs to a warehouse the database holds: a warehouse being
// inserted is saved first; one being altered goes into the cache. Either way
// it is put back into editing.
void TF_Almoxarifado_Detalhe::gravaAntes()
{
    db::Query& q = lista_.Q_Almoxarifado;
    // In any other state, or in an edit without changes, the method does nothing and the address
    // dialog opens directly.
    if (q.State() == db::DataSetState::Insert) {
        Grava();
        Altera();
    } else if (q.State() == db::DataSetState::Edit && RegistroAlterado(&q)) {
        // Only what was typed goes into the cache: an untouched warehouse
        // stays without a change to ask about when it closes.
        q.Post();
        // Post ended the editing, and the user is still in the middle of the form. The post itself
        // runs antesDeGravar, so a refused account or entity stops the flow before an address is
        // opened.
        q.Edit();
    }
}

void TF_Almoxarifado_Detalhe::b_BloqueioDesbloqueioClick(QObject*)
{
    if (Q_Enderecamento.IsEmpty()) return;
    if (lista_.Q_Almoxarifado.State() == db::DataSetState::Insert) {
        Grava();
        Altera();
    }
    const QVariant endereco = Valor(Q_Enderecamento, "ID_ENDERECO_ALMOXARIFADO");
    auto* d = ui::Form::Create<TF_CamaraDetalheBloqueioDesbloqueio>(this);
    // Frees the dialog however the function is left, also when something below throws.
    ui::FreeAtExit libera(d);
    // The state to be reached, not the present one: "D" asks for "B", while "B", an empty value or
    // anything else asks for "D". It must be set before ShowModal, as the dialog's FormShow takes
    // its title from it.
    d->V_Situacao = Campo(Q_Enderecamento, "SITUACAO").AsString() != u"D"_s ? u"D"_s : u"B"_s;
    d->V_IdEnderecoAlmoxarifado = endereco.toDouble();
    d->ShowModal();
    // The dialog writes to the database and not to this dataset, so the list has to be read again
    // to show the result.
    ReabreEnderecos();
}

void TF_Almoxarifado_Detalhe::antesDeGravarEndereco(DataSet& e)
{
    // The order of the checks matters: the code is required of every address, but an inactive one
    // then leaves at the next test, so inactive addresses may share a code with each other or with
    // an active one.
    if (Campo(e, "BUSCA").IsNull()) {
        ui::Dialogs::MessageDlg(u"Atenção! É necessário informar o Código Endereço!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        throw platform::Abort();
    }
    if (Campo(e, "ATIVO").AsInteger() != 1) return;
    // Excluding the address's own id lets it be saved again under its own code. The id is there
    // for a new address too, set by AfterInsert.
    if (consulta(u"SELECT 1 FROM KORVA_MAT.ENDERECO_ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :1 AND BUSCA = :2 AND ATIVO = 1"
                 " AND ID_ENDERECO_ALMOXARIFADO <> :3"_s,
                 {Valor(e, "CODIGO_ALMOXARIFADO"), Valor(e, "BUSCA"), Valor(e, "ID_ENDERECO_ALMOXARIFADO")})) {
        ui::Dialogs::MessageDlg(avisoCodigoEmUso(e), ui::MsgDlgType::Warning, ui::mbOK);
        throw platform::Abort();
    }
    // Looks at the warehouse's row as it stands in the form, so a mark removed but not yet saved
    // already counts.
    if (Campo(lista_.Q_Almoxarifado, "ATIVO").AsInteger() != 1) {
        ui::Dialogs::MessageDlg(u"Atenção! Não é permitido ativar um endereção com o almoxarifado inativo!"_s, ui::MsgDlgType::Warning,
                                ui::mbOK);
        throw platform::Abort();
    }
}

void TF_Almoxarifado_Detalhe::B_GravaClick(QObject* sender)
{
    // With nothing being edited there is nothing to save, and the button simply closes the form.
    if (!Editando(lista_.Q_Almoxarifado)) {
        Close();
        return;
    }
    TF_DetailGrid5::B_GravaClick(sender);
}

void TF_Almoxarifado_Detalhe::FormClose(ui::CloseAction& action)
{
    db::Query& q = lista_.Q_Almoxarifado;
    // Type 2, stock owned by a third party, may not be left without an address. Active() is asked
    // first so that a list not yet opened does not count as empty.
    if (Campo(q, "TERCEIROS").AsInteger() == 2 && Q_Enderecamento.Active() && Q_Enderecamento.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"É necessário informar o Endereço para o Almoxarifado de Terceiro!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        // The record goes back into editing so that the user can add the address or change the
        // data, and CloseAction::None keeps the form open. The base's closing steps are skipped by
        // the return.
        if (!Editando(q)) q.Edit();
        action = ui::CloseAction::None;
        return;
    }
    TF_DetailGrid5::FormClose(action);
}

// ---- address dialog -------------------------------------------------------------------

TF_Almoxarifado_Detalhe_Enderecamento::TF_Almoxarifado_Detalhe_Enderecamento(TF_Almoxarifado_Detalhe& almoxarifado)
    : TF_DetailGrid2(&almoxarifado), Q_Historico(u"Data_Base"_s), DS_Historico(&Q_Historico), almoxarifado_(almoxarifado)
{
    setObjectName(u"F_Almoxarifado_Detalhe_Enderecamento"_s);
    SetCaption(u"Detalhes Endereço Almoxarifado"_s);
    // Like the record form, the dialog works on its parent's dataset, so a post here runs the
    // record form's antesDeGravarEndereco.
    db::DataSource* ds = &almoxarifado.DS_Enderecamento;
    db::Query& e = almoxarifado.Q_Enderecamento;

    // The `nome` texts are local to this dialog: "DBEdit4" is the destination here and the company
    // in the record form. Leaving the chamber or the destination runs saiCamara or saiDestino.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"BUSCA"_s, .nome = u"DBEdit1"_s, .largura = 90, .direita = true},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 100, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Câmara"_s, .campo = u"CODIGO_CAMARA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 90,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_CAMARA \"Código\", DESCRICAO \"Descrição\", NUMERO_CAMARA \"Número Câmara\""
                                               " FROM KORVA_MAT.CAMARA WHERE ATIVO = 1"_s,
                                               1, 2, Operador::Iniciado);
                    },
                    .aoSair = [this](CampoCodificado& c) { saiCamara(c); }}},
        {.rotulo = u"Mercado Destino"_s, .campo = u"ID_DESTINO_ABATE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit4"_s,
         .largura = 90,
         .codigo = {.pesquisar = [] {
                        // The same conditions as in saiDestino, so that what the search offers is
                        // accepted on leaving the field. NVL(ATIVO, 1) counts a destination
                        // without a mark as active.
                        return PesquisaCodigo5(u"SELECT ID_DESTINO_ABATE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_PEC.DESTINO_ABATE"
                                               " WHERE TIPO_DESTINO = 'D' AND NVL(ATIVO, 1) = 1"_s,
                                               1, 2, Operador::Iniciado, u"ID_DESTINO_ABATE"_s);
                    },
                    .aoSair = [this](CampoCodificado& c) { saiDestino(c); }}},
        {.rotulo = u"Tipo"_s, .campo = u"TIPO_ENDERECO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rdgTipo"_s,
         .itens = {u"Único"_s, u"Coletivo"_s, u"Livre"_s}, .valores = {u"U"_s, u"C"_s, u"L"_s}, .colunas = 3},
        {.rotulo = u"Modo Armazenagem"_s, .campo = u"MODO_ARMAZENAGEM"_s, .tipo = TipoCampo::Opcoes, .nome = u"rdgModoArmazenagem"_s,
         .mesmaLinha = true, .itens = {u"Caixas / Peças"_s, u"Pallet"_s}, .valores = {u"C"_s, u"P"_s}, .colunas = 2},
        {.rotulo = u"Capacidade"_s, .campo = u"NUMERO_POSICOES"_s, .nome = u"DBEdit5"_s, .largura = 90, .direita = true,
         .nomeRotulo = u"lbl_capacidade"_s},
        {.rotulo = u"Ativo"_s, .campo = u"ATIVO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Permite Misturar Produtos"_s, .campo = u"PERMITE_MISTURAR_PRODUTOS"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox2"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
    });
    rdgTipo = Campos->get<ui::DBRadioGroup>("rdgTipo");
    rdgModoArmazenagem = Campos->get<ui::DBRadioGroup>("rdgModoArmazenagem");
    lbl_capacidade = Campos->rotulo(u"DBEdit5"_s);
    lbl_unidade = new ui::Label(u"Caixas / Peças"_s, Client());
    lbl_unidade->setObjectName(u"lbl_unidade"_s);
    // The unit stands beside the capacity because its text depends on the storage mode: a capacity
    // of 10 means boxes or pieces in one mode and pallets in the other.
    Campos->insereApos(u"DBEdit5"_s, lbl_unidade);
    SITUACAO_CAMARA = new ui::Label(kBloqueado, Client());
    SITUACAO_CAMARA->setObjectName(u"SITUACAO_CAMARA"_s);
    SITUACAO_CAMARA->setStyleSheet(u"color: red; font-weight: bold"_s);
    SITUACAO_CAMARA->setVisible(false);
    ClientLayout()->addWidget(SITUACAO_CAMARA);
    // The capacity edit opens the destination search too, and leaving it checks the destination.
    auto* capacidade = Campos->get<ui::DBEdit>("DBEdit5");
    capacidade->installEventFilter(Campos->codificado(u"DBEdit4"_s));
    capacidade->OnExit = [this](QObject*) { saiDestino(*Campos->codificado(u"DBEdit4"_s)); };
    rdgTipo->OnClick = [this](QObject*) { AplicaTipo(); };
    rdgModoArmazenagem->OnClick = [this, &e](QObject*) {
        // A click can come while the address is only being viewed; the row must be in editing
        // before the value is written.
        if (!Editando(e)) e.Edit();
        Campo(e, "MODO_ARMAZENAGEM").SetAsString(rdgModoArmazenagem->Value());
        MostraModoArmazenagem();
    };

    Q_Historico.Name = u"Q_Historico"_s;
    // Newest first; of two entries with the same DATA the one with the higher id comes first, so
    // the order does not vary between readings.
    Q_Historico.SQL().SetText(
        u"SELECT H.ID_HISTORICO_BLOQUEIO_ENDERECO, H.ID_ENDERECO_ALMOXARIFADO, H.ID_MOTIVO_BLOQUEIO_ENDERECO,\n"
         "       M.DESCRICAO DESCRICAO_MOTIVO, CASE H.TIPO WHEN 'B' THEN 'Bloqueado' WHEN 'D' THEN 'Desbloqueado' END TIPO,\n"
         "       H.USUARIO, H.DATA, H.OBSERVACAO\n"
         "  FROM KORVA_MAT.HISTORICO_BLOQUEIO_ENDERECO H\n"
         "  JOIN KORVA_MAT.MOTIVO_BLOQUEIO_ENDERECO M ON M.ID_MOTIVO_BLOQUEIO_ENDERECO = H.ID_MOTIVO_BLOQUEIO_ENDERECO\n"
         " WHERE H.ID_ENDERECO_ALMOXARIFADO = :ID_ENDERECO_ALMOXARIFADO\n"
         " ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO_ENDERECO DESC"_s);
    auto* historico = new ui::GroupBox(u"Histórico de Bloqueio/Desbloqueio"_s, Client());
    historico->setObjectName(u"GroupBoxHistorico"_s);
    auto* hl = new QVBoxLayout(historico);
    DBGridHistorico = new ui::DBGrid(historico);
    DBGridHistorico->setObjectName(u"DBGridHistorico"_s);
    DBGridHistorico->SetReadOnly(true);
    DBGridHistorico->SetDataSource(&DS_Historico);
    DBGridHistorico->SetColumns({{u"DATA"_s, u"Data"_s, 130},
                                 {u"DESCRICAO_MOTIVO"_s, u"Motivo"_s, 180},
                                 {u"TIPO"_s, u"Ação"_s, 100},
                                 {u"USUARIO"_s, u"Usuário"_s, 100},
                                 {u"OBSERVACAO"_s, u"Observação"_s, 240}});
    hl->addWidget(DBGridHistorico);
    ClientLayout()->addWidget(historico, 1);
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(760, 560);
}

void TF_Almoxarifado_Detalhe_Enderecamento::FormShow()
{
    Campos->controle(u"DBEdit1"_s)->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid2::FormShow();
    db::Query& e = almoxarifado_.Q_Enderecamento;
    // The capacity's lock depends on the type of the current address and would otherwise remain
    // from the address shown before.
    AplicaTipo();
    // The chamber and the destination show their descriptions beside their codes.
    Campos->codificado(u"DBEdit3"_s)->Descricao->SetCaption(Campo(e, "CAMARA").AsString());
    Campos->codificado(u"DBEdit4"_s)->Descricao->SetCaption(Campo(e, "DESCRICAO_DESTINO").AsString());
    SITUACAO_CAMARA->setVisible(Campo(e, "SITUACAO").AsString() == u"B"_s);
    MostraModoArmazenagem();
    Q_Historico.Close();
    // A new address already has its id here but no history, so the grid is then empty.
    Q_Historico.ParamByName(u"ID_ENDERECO_ALMOXARIFADO"_s).SetValue(Valor(e, "ID_ENDERECO_ALMOXARIFADO"));
    Q_Historico.Open();
}

// Another session may save an active address with the same code between the
// check and the insert; the unique index then refuses ours, and the buyer
// gets the check's own warning with the typing kept.
void TF_Almoxarifado_Detalhe_Enderecamento::B_GravaClick(QObject* sender)
{
    try {
        TF_DetailGrid2::B_GravaClick(sender);
    } catch (const platform::Error& e) {
        // 23505 is PostgreSQL's code for a unique violation. Other errors go on unchanged: a bare
        // `throw` passes on the original exception.
        if (e.sqlState() != u"23505"_s) throw;
        ui::Dialogs::MessageDlg(avisoCodigoEmUso(almoxarifado_.Q_Enderecamento), ui::MsgDlgType::Warning, ui::mbOK);
    }
}

void TF_Almoxarifado_Detalhe_Enderecamento::AplicaTipo()
{
    db::Query& e = almoxarifado_.Q_Enderecamento;
    auto* capacidade = Campos->controle(u"DBEdit5"_s);
    // Locked first and opened again only for "C", so the other types need no line of their own.
    Habilita(capacidade, false);
    const QString tipo = rdgTipo->Value();
    const bool editando = Editando(e);
    auto escreve = [&](const char* campo, const QVariant& v) {
        // Writes only a value that differs, so that showing an address under edit does not by
        // itself mark it as changed. Outside editing nothing is written, and only the lock of the
        // capacity changes.
        if (editando && Valor(e, campo) != v) Campo(e, campo).SetValue(v);
    };
    // The type decides the number of positions. An address with 12 positions goes to 1 when it
    // becomes "U" and to 0 when it becomes "L"; on "C" the number stays as it is and can be typed.
    if (tipo == u"C"_s) {
        escreve("DESCRICAO_TIPO", u"Coletivo"_s);
        Habilita(capacidade, true);
    } else if (tipo == u"U"_s) {
        escreve("DESCRICAO_TIPO", u"Único"_s);
        escreve("NUMERO_POSICOES", 1);
    } else {
        // No choice at all is treated like "L".
        escreve("DESCRICAO_TIPO", u"Livre"_s);
        escreve("NUMERO_POSICOES", 0);
    }
}

void TF_Almoxarifado_Detalhe_Enderecamento::MostraModoArmazenagem()
{
    const int i = rdgModoArmazenagem->ItemIndex();
    // The item's own text serves as the unit, so the two cannot differ. Without a choice the index
    // is -1 and the label stays.
    if (i >= 0) lbl_unidade->SetCaption(rdgModoArmazenagem->Items().value(i));
}

// Turns the chamber's code, which the user types, into ID_CAMARA, which is the column saved.
// CODIGO_CAMARA and CAMARA are joined columns for display, so setting them alone would store
// nothing.
void TF_Almoxarifado_Detalhe_Enderecamento::saiCamara(CampoCodificado& c)
{
    db::Query& e = almoxarifado_.Q_Enderecamento;
    const QVariant codigo = Valor(e, "CODIGO_CAMARA");
    // The chamber is optional: an empty code clears the link and the name and lets the user go on.
    if (framework::Vazio(codigo)) {
        if (Editando(e)) {
            Campo(e, "CAMARA").Clear();
            Campo(e, "ID_CAMARA").Clear();
        }
        c.Descricao->clear();
        return;
    }
    auto camara = consulta(u"SELECT ID_CAMARA, DESCRICAO, ATIVO FROM KORVA_MAT.CAMARA WHERE CODIGO_CAMARA = :1"_s, {codigo});
    // The pointer is tested first, as there is no row to read for an unknown code. Both cases
    // share the clean-up and differ in the message.
    if (!camara || Campo(*camara, "ATIVO").AsInteger() == 0) {
        ui::Dialogs::MessageDlg(camara ? u"Câmara inativa!"_s : u"Câmara não cadastrada!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        if (Editando(e)) {
            Campo(e, "CODIGO_CAMARA").Clear();
            Campo(e, "CAMARA").Clear();
            // The id is cleared with the code; otherwise the former chamber would still be saved
            // after the refusal.
            Campo(e, "ID_CAMARA").Clear();
        }
        c.Descricao->clear();
        // Focus is requested only from a field that can take it.
        if (c.Edit->isEnabled() && c.Edit->isVisible()) c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    if (Editando(e)) {
        Campo(e, "CAMARA").SetValue(Valor(*camara, "DESCRICAO"));
        Campo(e, "ID_CAMARA").SetValue(Valor(*camara, "ID_CAMARA"));
    }
    c.Descricao->SetCaption(Campo(*camara, "DESCRICAO").AsString());
}

// Here the typed code is the stored id itself, so only the description has to be looked up. The
// method also runs on leaving the capacity field, which checks the destination a second time.
void TF_Almoxarifado_Detalhe_Enderecamento::saiDestino(CampoCodificado& c)
{
    db::Query& e = almoxarifado_.Q_Enderecamento;
    const QVariant id = Valor(e, "ID_DESTINO_ABATE");
    // 0 means no destination, the same as an empty field.
    if (framework::Vazio(id) || id.toDouble() == 0) {
        if (Editando(e)) Campo(e, "DESCRICAO_DESTINO").Clear();
        c.Descricao->clear();
        return;
    }
    auto d = consulta(u"SELECT DESCRICAO FROM KORVA_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = :1 AND TIPO_DESTINO = 'D'"
                      " AND NVL(ATIVO, 1) = 1"_s,
                      {id});
    if (!d) {
        ui::Dialogs::MessageDlg(u"Destino não cadastrado ou inativo!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        if (Editando(e)) {
            Campo(e, "DESCRICAO_DESTINO").Clear();
            // The refused id must not remain in the row, since it is the very column that is
            // saved.
            Campo(e, "ID_DESTINO_ABATE").Clear();
        }
        c.Descricao->clear();
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    if (Editando(e)) Campo(e, "DESCRICAO_DESTINO").SetValue(Valor(*d, "DESCRICAO"));
    c.Descricao->SetCaption(Campo(*d, "DESCRICAO").AsString());
}

// ---- block dialog ---------------------------------------------------------------------

TF_CamaraDetalheBloqueioDesbloqueio::TF_CamaraDetalheBloqueioDesbloqueio(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(u"F_CamaraDetalheBloqueioDesbloqueio"_s);
    SetCaption(u"Informe o Motivo do Bloqueio"_s);
    // The base form is made for records; this dialog asks one question, so both ways to start a
    // new record are hidden.
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
    B_Grava->SetCaption(u"&OK"_s);
    B_Sair->SetCaption(u"&Cancelar"_s);

    auto* linha = new QHBoxLayout;
    Edt_Motivo = new ui::Edit(Client());
    Edt_Motivo->setObjectName(u"Edt_Motivo"_s);
    Edt_Motivo->setFixedWidth(80);
    b_motivo = BotaoPesquisa(Client(), u"b_motivo"_s);
    lbl_desc_motivo = RotuloDescricao(Client(), u"lbl_desc_motivo"_s);
    linha->addWidget(Rotulo(Client(), u"Motivo"_s, Edt_Motivo));
    linha->addWidget(Edt_Motivo);
    linha->addWidget(b_motivo);
    linha->addWidget(lbl_desc_motivo, 1);
    ClientLayout()->addLayout(linha);
    Memo_Observacao = new ui::Memo(Client());
    Memo_Observacao->setObjectName(u"Memo_Observacao"_s);
    ClientLayout()->addWidget(Rotulo(Client(), u"Observação"_s, Memo_Observacao));
    ClientLayout()->addWidget(Memo_Observacao, 1);
    // Up to 100 characters, as the history keeps them.
    Memo_Observacao->OnChange = [this](QObject*) {
        const QString t = Memo_Observacao->Text();
        if (t.size() <= 100) return;
        // SetText would raise the change signal again from inside its own handler; the blocker
        // prevents that. A pasted text of 130 characters keeps its first 100.
        QSignalBlocker b(Memo_Observacao);
        Memo_Observacao->SetText(t.left(100));
        // Replacing the text loses the cursor's place, so it is put at the end, where typing goes
        // on.
        Memo_Observacao->moveCursor(QTextCursor::End);
    };
    b_motivo->OnClick = [this](QObject*) { pesquisaMotivo(); };
    PesquisaPorF3(Edt_Motivo, b_motivo);
    Edt_Motivo->OnExit = [this](QObject*) {
        if (!SaiMotivo()) throw platform::Abort();
    };
    FirstTabField = Edt_Motivo;
    resize(520, 260);
}

qlonglong TF_CamaraDetalheBloqueioDesbloqueio::motivo() const
{
    // An empty field and a text that is not a number both give 0, which means no reason. SaiMotivo
    // lets 0 pass, while B_GravaClick refuses it.
    bool ok = false;
    const qlonglong m = Edt_Motivo->text().trimmed().toLongLong(&ok);
    return ok ? m : 0;
}

void TF_CamaraDetalheBloqueioDesbloqueio::FormShow()
{
    TF_DetailGrid5::FormShow();
    // The constructor's title names only the blocking; the caller sets V_Situacao afterwards, so
    // the right title is known first at this point.
    SetCaption(V_Situacao == u"B"_s ? u"Informe o Motivo do Bloqueio"_s : u"Informe o Motivo do Desbloqueio"_s);
    // After the base's translated captions: this dialog leaves by "&Cancelar".
    B_Sair->SetCaption(u"&Cancelar"_s);
}

void TF_CamaraDetalheBloqueioDesbloqueio::pesquisaMotivo()
{
    Edt_Motivo->setFocus(Qt::OtherFocusReason);
    // The action letter is the dialog's own, never typed.
    const QString acao = V_Situacao == u"B"_s ? u"B"_s : u"D"_s;
    const QVariant v = PesquisaCodigo5(u"SELECT ID_MOTIVO_BLOQUEIO_ENDERECO \"Código\", DESCRICAO \"Motivo\""
                                       " FROM KORVA_MAT.MOTIVO_BLOQUEIO_ENDERECO WHERE ACAO = '%1' AND ATIVO = 1"_s.arg(acao),
                                       1, 2, Operador::Iniciado);
    // Nothing was picked: what was typed before stays.
    if (framework::Vazio(v)) return;
    Edt_Motivo->setText(v.toString());
    // Setting the text does not leave the field, so the check that fills the description is called
    // directly.
    SaiMotivo();
}

bool TF_CamaraDetalheBloqueioDesbloqueio::SaiMotivo()
{
    const qlonglong m = motivo();
    // An empty reason is allowed here, or the user could not leave the field to reach "&Cancelar".
    // B_GravaClick is where it becomes compulsory.
    if (m == 0) return true;
    // The reason must be active and belong to the action under way: one registered for blocking
    // ("B") is not found when unblocking ("D").
    auto d = consulta(u"SELECT DESCRICAO FROM KORVA_MAT.MOTIVO_BLOQUEIO_ENDERECO WHERE ID_MOTIVO_BLOQUEIO_ENDERECO = :1"
                      " AND ATIVO = 1 AND ACAO = :2"_s,
                      {m, V_Situacao});
    if (!d) {
        ui::Dialogs::MessageDlg(u"Motivo inválido ou não cadastrado."_s, ui::MsgDlgType::Warning, ui::mbOK);
        lbl_desc_motivo->clear();
        Edt_Motivo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    lbl_desc_motivo->SetCaption(Campo(*d, "DESCRICAO").AsString());
    return true;
}

void TF_CamaraDetalheBloqueioDesbloqueio::GravaHistoricoBloqueioEndereco()
{
    Query q(u"Data_Base"_s);
    // User and time come from the database session, not from this computer, so entries from
    // several stations share one clock. TIPO receives the state being asked for.
    q.SQL().SetText(u"INSERT INTO KORVA_MAT.HISTORICO_BLOQUEIO_ENDERECO\n"
                     "  (ID_ENDERECO_ALMOXARIFADO, ID_MOTIVO_BLOQUEIO_ENDERECO, TIPO, USUARIO, DATA, OBSERVACAO)\n"
                     "VALUES (:ID_ENDERECO, :MOTIVO, :TIPO, TRIM(SESSION_USER), SYSDATE(), :OBSERVACAO)"_s);
    q.ParamByName(u"ID_ENDERECO"_s).SetAsFloat(V_IdEnderecoAlmoxarifado);
    q.ParamByName(u"MOTIVO"_s).SetValue(motivo());
    q.ParamByName(u"TIPO"_s).SetAsString(V_Situacao);
    q.ParamByName(u"OBSERVACAO"_s).SetAsString(Memo_Observacao->Text());
    // Its own transaction, committed here; inside a caller's, it joins it.
    ExecutaEmTransacao(q.database(), [&q] { q.ExecSQL(); });
}

void TF_CamaraDetalheBloqueioDesbloqueio::B_GravaClick(QObject*)
{
    // The checks go from what the form alone can answer to what needs the database, and each
    // refusal leaves the dialog open with the typing kept.
    if (motivo() == 0) {
        ui::Dialogs::MessageDlg(u"O Campo Motivo deve ser informado. Por favor verifique."_s, ui::MsgDlgType::Error, ui::mbOK);
        Edt_Motivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Memo_Observacao->Text().trimmed().isEmpty()) {
        ui::Dialogs::MessageDlg(u"O Campo Observação deve ser informado. Por favor verifique."_s, ui::MsgDlgType::Error, ui::mbOK);
        Memo_Observacao->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Checked once more at the moment of saving, as the reason may have been made inactive since
    // the field was left. SaiMotivo shows its own message.
    if (!SaiMotivo()) return;
    try {
        GravaHistoricoBloqueioEndereco();
    } catch (const platform::Error& e) {
        // A database error is shown and the dialog stays open, so the user can try again or cancel
        // without retyping.
        ui::Dialogs::MessageBox(e.message(), u".:: Advertência ::."_s, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    Close();
}

void TF_CamaraDetalheBloqueioDesbloqueio::FormClose(ui::CloseAction& action)
{
    // Both values are valid for one showing only. The caller has to set them again before each
    // ShowModal and cannot read them after it has closed.
    V_Situacao.clear();
    V_IdEnderecoAlmoxarifado = 0;
    TF_DetailGrid5::FormClose(action);
}

} // namespace korva::materials
