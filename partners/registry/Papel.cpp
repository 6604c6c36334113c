/*
 * Holds the catalogue of partner roles, builds the role-type SQL from it, and implements the base
 * behind the role forms. The catalogue ties a role's code, column, parameter, rights bit and
 * statements together, and a separate registry maps a role code to its opener. A role form's
 * constructor hands its statements to Declara; FormCreate then binds the hub's partner, opens the
 * row and starts one if there is none. Saving goes through VinculaPapelEntidade, which writes the
 * row first and the partner-role link second. The base depends on the global hub form, so the hub
 * must exist before a role form is created.
 */
#include "partners/registry/Papel.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/DBControls.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <map>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;
using framework::Editando;

namespace {

// The extra text goes directly behind the parameter name, so it must begin with a space: " ORDER
// BY RAZAO_SOCIAL" gives "... = :ID_ENTIDADE ORDER BY RAZAO_SOCIAL".
QString porEntidade(const QString& tabela, const QString& extra = {})
{
    return u"SELECT * FROM %1 WHERE ID_ENTIDADE = :ID_ENTIDADE%2"_s.arg(tabela, extra);
}

std::vector<InfoPapel> criaPapeis()
{
    // Employee and third party share this table and differ only in TIPO, "PR" or "TR". NULLS FIRST
    // puts a row without a dismissal date ahead of the dismissed ones, which follow from the
    // latest date back.
    const QString staff = u"SELECT F.* FROM KORVA_RH.FUNCIONARIO F WHERE F.ID_ENTIDADE = :ID_ENTIDADE AND F.TIPO = '%1'"
                          " ORDER BY F.DATA_DEMISSAO DESC NULLS FIRST"_s;
    // Removal is limited to the row with no dismissal date, so dismissed records of the same
    // partner stay.
    const QString staffDelete = u"DELETE FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO = '%1'"
                                " AND DATA_DEMISSAO IS NULL"_s;
    // The bits are powers of two in list order (1 for Assessor up to 256 for Terceiro) and do not
    // follow the codes: Cliente has code 1 but bit 2. The Assessor query adds a row with key 0
    // when the partner has the role link, and "ORDER BY 1 DESC" keeps a real record ahead of it.
    // Assessor and Pecuarista need :ID_TIPO_ENTIDADE bound as well as :ID_ENTIDADE.
    return {
        {Papel::Assessor, 6, u"Assessor"_s, u"CODIGO_TIPO_ASSESSOR"_s, u"Assessor Pecuário"_s, u"rbAssessorPecuario"_s,
         u"cbAssessorPecuario"_s, 1, u"Deseja excluir os dados de assessor pecuário?"_s,
         u"SELECT ID_ASSESSOR_PECUARIO, ID_ENTIDADE, ID_TIPO_COMISSAO FROM KORVA_PEC.ASSESSOR_PECUARIO"
         " WHERE ID_ENTIDADE = :ID_ENTIDADE\n"
         "UNION\n"
         "SELECT 0, R.ID_ENTIDADE, 0 FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R"
         " WHERE R.ID_ENTIDADE = :ID_ENTIDADE AND R.ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE\n"
         "ORDER BY 1 DESC"_s,
         u"DELETE FROM KORVA_PEC.ASSESSOR_PECUARIO WHERE ID_ASSESSOR_PECUARIO = :ID_ASSESSOR_PECUARIO"_s},
        {Papel::Cliente, 1, u"Cliente"_s, u"CODIGO_TIPO_CLIENTE"_s, u"Cliente"_s, u"rbCliente"_s, u"cbCliente"_s, 2,
         u"Deseja excluir os dados de cliente?"_s, porEntidade(u"KORVA_FIN.V_CLIENTE"_s, u" ORDER BY RAZAO_SOCIAL"_s),
         u"DELETE FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE"_s},
        {Papel::Fornecedor, 3, u"Fornecedor"_s, u"CODIGO_TIPO_FORNECEDOR"_s, u"Fornecedor"_s, u"rbFornecedor"_s,
         u"cbFornecedor"_s, 4, u"Deseja excluir os dados de fornecedor?"_s, porEntidade(u"KORVA_MAT.FORNECEDOR"_s),
         u"DELETE FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE"_s},
        {Papel::Funcionario, 7, u"Funcionario"_s, u"CODIGO_TIPO_FUNCIONARIO"_s, u"Funcionário"_s, u"rbFuncionario"_s,
         u"cbFuncionario"_s, 8, u"Deseja excluir os dados de funcionario?"_s, staff.arg(u"PR"_s), staffDelete.arg(u"PR"_s)},
        {Papel::Pecuarista, 5, u"Pecuarista"_s, u"CODIGO_TIPO_PECUARISTA"_s, u"Pecuarista"_s, u"rbPecuarista"_s,
         u"cbPecuarista"_s, 16, u"Deseja excluir os dados de pecuarista?"_s,
         u"SELECT R.ID_RELACIONAMENTO_ENTIDADE, R.ID_ENTIDADE FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R"
         " WHERE R.ID_ENTIDADE = :ID_ENTIDADE AND R.ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE"_s,
         u"DELETE FROM KORVA_PEC.PECUARISTA WHERE ID_ENTIDADE = :ID_ENTIDADE"_s},
        {Papel::Representante, 2, u"Representante"_s, u"CODIGO_TIPO_REPRESENTANTE"_s, u"Agente"_s, u"rbRepresentante"_s,
         u"cbRepresentante"_s, 32, u"Deseja excluir os dados de representante?"_s, porEntidade(u"KORVA_FIN.REPRESENTANTE"_s),
         u"DELETE FROM KORVA_FIN.REPRESENTANTE WHERE ID_ENTIDADE = :ID_ENTIDADE"_s},
        {Papel::Transportadora, 4, u"Transportadora"_s, u"CODIGO_TIPO_TRANSPORTADORA"_s, u"Transportadora"_s,
         u"rbTransportadora"_s, u"cbTransportadora"_s, 64, u"Deseja excluir os dados de transportadora?"_s,
         porEntidade(u"KORVA_VEN.TRANSPORTADORA"_s),
         u"DELETE FROM KORVA_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA"
         " AND ID_ENTIDADE = :ID_ENTIDADE"_s},
        {Papel::Cooperado, 9, u"Cooperado"_s, u"CODIGO_TIPO_COOPERADO"_s, u"Cooperado"_s, u"rbCooperado"_s, u"cbCooperado"_s,
         128, u"Deseja excluir os dados do Cooperado?"_s, porEntidade(u"KORVA_COOP.COOPERADO"_s),
         u"DELETE FROM KORVA_COOP.COOPERADO WHERE ID_COOPERADO = :ID_COOPERADO"_s},
        {Papel::Terceiro, 10, u"Terceiro"_s, u"CODIGO_TIPO_TERCEIRO"_s, u"Terceiro"_s, u"rbTerceiro"_s, u"cbTerceiro"_s, 256,
         u"Deseja excluir os dados de Terceiro?"_s, staff.arg(u"TR"_s), staffDelete.arg(u"TR"_s)},
    };
}

// Either function may be empty; the lookups below then answer null, as for a code that was not
// registered.
struct Registro {
    AbrePapel abre;
    DocumentoAlterado documento;
};

// The map is a local static because role forms register from constants' initialisers, whose order
// across source files is not fixed. It is built by the first call, whichever file makes it.
std::map<int, Registro>& registros()
{
    static std::map<int, Registro> r;
    return r;
}

// The role-type query's columns, in the order its parameters are bound.
const Papel kOrdemParametros[] = {Papel::Cliente,        Papel::Representante, Papel::Fornecedor,
                                  Papel::Assessor,       Papel::Transportadora, Papel::Pecuarista,
                                  Papel::Funcionario,    Papel::Cooperado,      Papel::Terceiro};

// Joins TIPO_ENTIDADE to itself once per role, as T1 to T9, with one code per alias. This is a
// plain product, so a single code without a type row empties the first SELECT. The second SELECT
// needs only the Terceiro type and gives 0 for the other roles.
QString sqlTipos(bool situacao)
{
    QStringList colunas, tabelas, filtros, zeros;
    int n = 0;
    for (Papel p : kOrdemParametros) {
        const InfoPapel& i = Info(p);
        // Aliases follow kOrdemParametros: Cliente is T1, Representante T2, Terceiro T9. The first
        // column is thus T1.ID_TIPO_ENTIDADE "Cliente", and with situacao T1.ATIVADO
        // "Situacao_Cliente" comes right after it.
        const QString t = u"T%1"_s.arg(++n);
        colunas << u"%1.ID_TIPO_ENTIDADE \"%2\""_s.arg(t, i.coluna);
        if (situacao) colunas << u"%1.ATIVADO \"Situacao_%2\""_s.arg(t, i.coluna);
        tabelas << u"KORVA_VEN.TIPO_ENTIDADE "_s + t;
        filtros << u"%1.CODIGO_TIPO_ENTIDADE = :%2"_s.arg(t, i.parametro);
        // UNION ALL pairs columns by position, so this list must grow in step with colunas: one
        // entry per role, or two with situacao, in the same order.
        zeros << (p == Papel::Terceiro ? u"T.ID_TIPO_ENTIDADE"_s : u"0"_s);
        if (situacao) zeros << (p == Papel::Terceiro ? u"T.ATIVADO"_s : u"0"_s);
    }
    return u"SELECT "_s + colunas.join(u",\n       "_s) + u"\n  FROM "_s + tabelas.join(u", "_s) + u"\n WHERE "_s +
           filtros.join(u"\n   AND "_s) + u"\nUNION ALL\nSELECT "_s + zeros.join(u", "_s) +
           u"\n  FROM KORVA_VEN.TIPO_ENTIDADE T WHERE T.CODIGO_TIPO_ENTIDADE = :CODIGO_TIPO_TERCEIRO"_s;
}

} // namespace

// Built on the first call and kept for the life of the program, so references and pointers to its
// entries stay valid.
const std::vector<InfoPapel>& Papeis()
{
    static const std::vector<InfoPapel> p = criaPapeis();
    return p;
}

// Throws for a role missing from the catalogue, whereas InfoPorCodigo answers null.
const InfoPapel& Info(Papel papel)
{
    for (const InfoPapel& i : Papeis())
        if (i.papel == papel) return i;
    throw platform::Error(u"Papel desconhecido"_s);
}

// Returns a pointer into the static catalogue, or null for an unknown code; the caller must test
// it and must not free it.
const InfoPapel* InfoPorCodigo(int codigo)
{
    for (const InfoPapel& i : Papeis())
        if (i.codigo == codigo) return &i;
    return nullptr;
}

QString SqlParametroSetup() { return sqlTipos(false); }
QString SqlTipoEntidade() { return sqlTipos(true); }

// The query must already hold the text of SqlParametroSetup or SqlTipoEntidade, since both use
// these parameter names.
void BindCodigosPapeis(db::Query& q)
{
    for (Papel p : kOrdemParametros) q.ParamByName(Info(p).parametro).SetAsFloat(Info(p).codigo);
}

QWidget* PainelDaPagina(QWidget* folha)
{
    auto* v = new QVBoxLayout(folha);
    auto* w = new QWidget(folha);
    v->addWidget(w);
    v->addStretch(1);
    return w;
}

// Post only puts the row in the cache; ApplyUpdates is what sends it to the database. With
// pontoDeSalvamento both steps run inside the savepoint.
void GravaLinha(db::Query& q, bool pontoDeSalvamento)
{
    const auto grava = [&q] {
        // A row already posted is not posted again, but its pending update is still applied.
        if (Editando(q)) q.Post();
        q.ApplyUpdates();
    };
    try {
        if (pontoDeSalvamento) q.database().Savepoint(grava);
        else grava();
    } catch (...) {
        // If the apply fails, the row has already left edit state through Post. Reopening it lets
        // the user correct and save again; a closed or empty query, or one still in edit, is left
        // as it is.
        if (q.Active() && !Editando(q) && !q.IsEmpty()) q.Edit();
        throw;
    }
    // Kept outside the try so that it runs only after a successful apply; on failure the change
    // stays pending for the next attempt.
    q.CommitUpdates();
}

// With columns A and B and no valor, the text is the tag followed by "INSERT INTO t (A, B)" and
// "VALUES (:A, :B)". Names and values come from the same list, so their order cannot drift apart.
QString SqlInserePapel(const QString& tag, const QString& tabela, const QStringList& colunas, const ValorColuna& valor)
{
    QStringList valores;
    for (const QString& c : colunas) valores << (valor ? valor(c) : u":"_s + c);
    return u"%1 INSERT INTO %2 (%3)\nVALUES (%4)"_s.arg(tag, tabela, colunas.join(u", "_s), valores.join(u", "_s));
}

// The row is found by the key's old value, so an edit that changes the key itself still hits the
// right record: chave "ID" gives "WHERE ID = :OLD_ID".
QString SqlAlteraPapel(const QString& tag, const QString& tabela, const QStringList& colunas, const QString& chave,
                       const ValorColuna& valor)
{
    QStringList sets;
    for (const QString& c : colunas) sets << c + u" = "_s + (valor ? valor(c) : u":"_s + c);
    return u"%1 UPDATE %2 SET %3\n WHERE %4 = :OLD_%4"_s.arg(tag, tabela, sets.join(u", "_s), chave);
}

// parametroSetup must be open on its row, because the role ids are read from it. The catalogue
// gives the bit for each matching id, and ids that match no role are ignored.
int CarregaPermissoesPapeis(db::Query& parametroSetup)
{
    db::Query q;
    q.SQL().SetText(u"SELECT I.ID_TIPO_ENTIDADE, I.PERMISSAO_CADASTRO, I.PERMISSAO_APROVACAO, I.PERMISSAO_FULL\n"
                    "  FROM KORVA_VEN.TIPO_ENTIDADE T\n"
                    "  JOIN KORVA_VEN.ITEM_SETUP_ENTIDADE I ON I.ID_TIPO_ENTIDADE = T.ID_TIPO_ENTIDADE\n"
                    "  JOIN KORVA_VEN.SETUP_ENTIDADE S ON S.ID_SETUP_ENTIDADE = I.ID_SETUP_ENTIDADE\n"
                    " WHERE UPPER(S.USERNAME) = UPPER(:USUARIO)"_s);
    q.ParamByName(u"USUARIO"_s).SetAsString(framework::UsuarioBanco());
    q.Open();
    int mascara = 0;
    for (; !q.Eof(); q.Next()) {
        // Either right is enough; approval rights alone set no bit.
        if (Campo(q, "PERMISSAO_CADASTRO").AsInteger() != 1 && Campo(q, "PERMISSAO_FULL").AsInteger() != 1) continue;
        const qint64 id = Campo(q, "ID_TIPO_ENTIDADE").AsInteger();
        for (const InfoPapel& i : Papeis()) {
            // A user with registration rights for Cliente and Fornecedor ends with 2 | 4 = 6. An
            // item stands for one type, so the search stops at its first match.
            if (parametroSetup.FieldByName(i.coluna).AsInteger() == id) {
                mascara |= i.bit;
                break;
            }
        }
    }
    return mascara;
}

// Registering a code a second time replaces both of its functions.
bool RegistraPapel(int codigo, AbrePapel abre, DocumentoAlterado documento)
{
    registros()[codigo] = {std::move(abre), std::move(documento)};
    return true;
}

// The pointer leads into the map, whose entries do not move when others are added. Callers must
// expect null for a role without an opener.
const AbrePapel* AbridorPapel(int codigo)
{
    auto it = registros().find(codigo);
    return it == registros().end() || !it->second.abre ? nullptr : &it->second.abre;
}

// Null is a normal answer here, since RegistraPapel takes the document handler as optional.
const DocumentoAlterado* DocumentoPapel(int codigo)
{
    auto it = registros().find(codigo);
    return it == registros().end() || !it->second.documento ? nullptr : &it->second.documento;
}

// ---- the role form base ---------------------------------------------------------

TF_Entidade2_Papel::TF_Entidade2_Papel(QWidget* owner, int codigo)
    : TF_DetalheProprio(owner, Q_Papel), DS_Papel(&Q_Papel), codigo_(codigo)
{
    if (const InfoPapel* i = InfoPorCodigo(codigo)) SetCaption(i->nome);
    B_Novo->setVisible(false);
    // With cached updates, Post keeps the change in memory until ApplyUpdates runs the statements
    // of Upd_Papel. The row and its role link can then fail or succeed within one save.
    Q_Papel.SetCachedUpdates(true);
    Q_Papel.SetUpdateObject(&Upd_Papel);
}

// Members are destroyed in reverse order, DS_Papel and Upd_Papel before Q_Papel, so the query is
// closed here while both still exist.
TF_Entidade2_Papel::~TF_Entidade2_Papel() { Q_Papel.Close(); }

ui::PageControl* TF_Entidade2_Papel::CriaPaginas()
{
    auto* paginas = new ui::PageControl(Client());
    paginas->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(paginas, 1);
    return paginas;
}

// Must be called before FormCreate, which opens the query with this text. The declaration is moved
// first, so the statements are read from d_ and no longer from d.
void TF_Entidade2_Papel::Declara(DeclaracaoPapel d)
{
    d_ = std::move(d);
    Q_Papel.SQL().SetText(d_.sql);
    Upd_Papel.InsertSQL().SetText(d_.insere);
    Upd_Papel.ModifySQL().SetText(d_.altera);
    Upd_Papel.DeleteSQL().SetText(d_.exclui);
}

TF_Entidade2_Detalhe& TF_Entidade2_Papel::Hub() const
{
    if (!F_Entidade2_Detalhe) throw platform::Error(u"O cadastro de entidades não está aberto."_s);
    return *F_Entidade2_Detalhe;
}

// codigo_ must be a code of the catalogue, as the entry is used without a test, and the hub's
// role-type query must be open.
qint64 TF_Entidade2_Papel::IdTipo() const
{
    return Hub().Q_Parametro_Setup.FieldByName(InfoPorCodigo(codigo_)->coluna).AsInteger();
}

void TF_Entidade2_Papel::FormCreate()
{
    TF_DetalheProprio::FormCreate();
    TF_Entidade2_Detalhe& hub = Hub();
    Q_Papel.Close();
    // A role may declare SQL without this parameter, so it is looked up before it is bound.
    if (Q_Papel.ParamsList().FindParam(u"ID_ENTIDADE"_s))
        Q_Papel.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(hub.qryEntidade, "ID_ENTIDADE").AsInteger());
    Q_Papel.Open();
    if (Q_Papel.IsEmpty() && !d_.linhaPropria) {
        TEntidade e;
        hub.PegaDadosEntidade(e);
        // The keys, identity and defaults are part of starting the row, so a
        // new row nobody touched counts as unchanged (see FormCloseQuery).
        auto proprio = Q_Papel.OnNewRecord;
        // The temporary handler refers to e and proprio, which end with this block. The destructor
        // puts the form's own handler back before they go, also when Insert throws.
        struct Restaura {
            db::Query& q;
            decltype(db::Query::OnNewRecord) f;
            ~Restaura() { q.OnNewRecord = f; }
        } restaura{Q_Papel, proprio};
        // The order decides who wins: the form's own handler, then the partner id and identity,
        // and novaLinha last, which may overwrite them.
        Q_Papel.OnNewRecord = [&](db::DataSet& q) {
            if (proprio) proprio(q);
            Campo(q, "ID_ENTIDADE").SetAsInteger(e.ID);
            for (const auto& [coluna, membro] : d_.identidade) q.FieldByName(coluna).SetAsString(e.*membro);
            if (d_.novaLinha) d_.novaLinha(q, e);
        };
        Q_Papel.Insert();
    }
}

void TF_Entidade2_Papel::FormCloseQuery(bool& canClose)
{
    // What is still typed in the field left last counts as a change: the
    // question is asked, "Yes" writes it (its checks run), "No" drops it.
    QWidget* ativo = ActiveControl();
    // Only a text field bound to Q_Papel counts; typing in a control of another dataset does not
    // keep the new row alive. With no active control both casts give null and digitado is false.
    auto* campo = dynamic_cast<ui::DataAware*>(ativo);
    auto* texto = qobject_cast<QLineEdit*>(ativo);
    const bool digitado = campo && texto && texto->isModified() && campo->DataSource() &&
                          campo->DataSource()->dataSet() == &Q_Papel;
    // A new row left as it was started is dropped without the question.
    if (Q_Papel.Active() && Q_Papel.State() == db::DataSetState::Insert && !Q_Papel.Modified() && !digitado) Q_Papel.Cancel();
    // Runs after the cancel above, so for an untouched new row the base finds no pending edit to
    // ask about.
    TF_DetalheProprio::FormCloseQuery(canClose);
}

// The base runs first, so the disabling for an inactive partner is applied on top of whatever it
// set up.
void TF_Entidade2_Papel::FormShow()
{
    TF_DetalheProprio::FormShow();
    if (Hub().Ativa()) return;
    // An inactive partner: nothing but leaving.
    framework::HabilitaControles(Client(), false);
    B_Grava->setEnabled(false);
    framework::MantemDesabilitado(B_Grava);
    B_Sair->setEnabled(true);
}

bool TF_Entidade2_Papel::Grava() { return VinculaPapelEntidade(); }

// Saves the row and makes sure the partner has the role link. It returns true or throws; there is
// no false result.
bool TF_Entidade2_Papel::VinculaPapelEntidade()
{
    TF_Entidade2_Detalhe& hub = Hub();
    TEntidade e;
    hub.PegaDadosEntidade(e);
    try {
        // A row that was only being viewed is also put in edit, so each save copies the hub's
        // current identity into it.
        if (!framework::Editando(Q_Papel)) Q_Papel.Edit();
        // For a row begun in FormCreate this is the second run of novaLinha, so a field it sets
        // unconditionally replaces what was typed there. The id and identity are written
        // afterwards and win here, the reverse of the order in FormCreate.
        if (Q_Papel.State() == db::DataSetState::Insert && d_.novaLinha) d_.novaLinha(Q_Papel, e);
        Campo(Q_Papel, "ID_ENTIDADE").SetAsInteger(e.ID);
        for (const auto& [coluna, membro] : d_.identidade) Q_Papel.FieldByName(coluna).SetAsString(e.*membro);
        Q_Papel.Post();
        Q_Papel.ApplyUpdates();
        db::Query link;
        link.SQL().SetText(u"SELECT ID_RELACIONAMENTO_ENTIDADE FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE\n"
                           " WHERE ID_ENTIDADE = :ID_ENTIDADE AND ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE"_s);
        link.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(e.ID);
        link.ParamByName(u"ID_TIPO_ENTIDADE"_s).SetAsInteger(IdTipo());
        link.Open();
        // Adding the link only when missing keeps repeated saves from creating duplicates, and a
        // sequence number is drawn only when one is needed.
        if (link.IsEmpty()) {
            db::Query novo;
            novo.SQL().SetText(u"INSERT INTO KORVA_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE,"
                               " ID_TIPO_ENTIDADE)\nVALUES (:ID, :ID_ENTIDADE, :ID_TIPO_ENTIDADE)"_s);
            novo.ParamByName(u"ID"_s).SetAsFloat(framework::ProximoSequencial(u"KORVA_VEN.SQ_RELACIONAMENTO_ENTIDADE"_s));
            novo.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(e.ID);
            novo.ParamByName(u"ID_TIPO_ENTIDADE"_s).SetAsInteger(IdTipo());
            novo.ExecSQL();
        }
    } catch (...) {
        if (Q_Papel.Active() && !framework::Editando(Q_Papel) && !Q_Papel.IsEmpty()) Q_Papel.Edit();
        throw;
    }
    // Reached only once both the row and the link are written, so a failed link insert leaves the
    // row's change in the cache.
    Q_Papel.CommitUpdates();
    if (d_.confirmaAposGravar) {
        // The hub works inside an open transaction, so a new one is started straight after the
        // commit.
        db::Database& base = db::Database::Get(u"Data_Base"_s);
        if (base.InTransaction()) base.Commit();
        base.StartTransaction();
    }
    return true;
}

} // namespace korva::partners
