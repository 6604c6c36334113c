/*
 * Answers single questions to the database for the screens: a field by key, a configuration
 * column, the current company or user, the next sequence number, whether a record is active. The
 * usual path builds a query on one shared connection name, binds its parameters, opens it and
 * turns the first row into a plain value. Nothing is cached, so a repeated question goes to the
 * database again. A missing row is reported differently from one function to another (null value,
 * null pointer, zero, empty text or a message box), so callers must know which to expect.
 * GravaClausulaIn and LimpaClausulaIn work as a pair on one table.
 */
#include "framework/Globais.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"

namespace korva::framework {

using platform::Error;
using platform::VarIsNull;
using platform::VarToSqlText;
using platform::db::FieldType;
using platform::db::ParamType;
using platform::ui::Dialogs;

namespace {

const QString kDataBase = QStringLiteral("data_base");

// Adds each fragment as its own SQL line and hands the query back unopened, so the caller can
// still bind parameters before Open or ExecSQL.
std::unique_ptr<Query> newQuery(std::initializer_list<const char*> lines)
{
    auto q = std::make_unique<Query>(kDataBase);
    for (const char* l : lines) q->SQL().Add(QString::fromUtf8(l));
    return q;
}

// Appends to the query's SQL, so q must come in empty. With Tabela T, Campo NOME, CampoChave ID
// and Condicao "A = 1 OR B = 2" the text becomes SELECT NOME FROM T WHERE ID = :1 AND (A = 1 OR B
// = 2). The caller still has to bind parameter "1".
Query& keyQuery(Query& q, const QString& Tabela, const QString& Campo, const QString& CampoChave, const QString& Condicao)
{
    q.SQL().Add(QStringLiteral("SELECT ") + Campo + QStringLiteral(" FROM ") + Tabela + QStringLiteral(" WHERE ") +
                CampoChave + QStringLiteral(" = :1"));
    // Without the parentheses an OR inside the condition would bind more loosely than the AND and
    // let in rows with another key.
    if (!Condicao.isEmpty()) q.SQL().Add(QStringLiteral("AND (") + Condicao + QStringLiteral(")"));
    return q;
}

} // namespace

// Reads one field of the first matching row. There is no ORDER BY, so when several rows share the
// key, which one answers is up to the database; use a unique key or narrow it with Condicao.
QVariant RetornaCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                      const QString& Condicao, const QVariant& Valor)
{
    Query q(kDataBase);
    keyQuery(q, Tabela, Campo, CampoChave, Condicao);
    // The key travels as text; a Null key is empty text, which matches no row.
    q.ParamByName(QStringLiteral("1")).SetAsString(VarToSqlText(Valor));
    q.Open();
    if (q.IsEmpty()) return QVariant();
    return q.Fields(0).Value();
}

// Campo may be a column list such as "A, B": each column becomes one parameter named after its
// field. The list is a copy owned by the caller and outlives the local query; nullptr means no row
// matched.
std::unique_ptr<Params> RetornaCampos(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                                      const QString& Condicao, const QVariant& Valor)
{
    Query q(kDataBase);
    keyQuery(q, Tabela, Campo, CampoChave, Condicao);
    q.ParamByName(QStringLiteral("1")).SetValue(Valor);
    q.Open();
    if (q.IsEmpty()) return nullptr;
    auto list = std::make_unique<Params>();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const auto& f = q.Fields(i);
        auto& p = list->CreateParam(f.DataType(), f.FieldName(), ParamType::InputOutput);
        p.SetAsString(f.AsString());
        // Set again after the text, so the parameter ends with the field's own type whatever type
        // SetAsString left on it.
        p.SetDataType(f.DataType());
    }
    return list;
}

// Coluna is used both as SQL text and as the name looked up in the result, so it must be a plain
// column name, not an expression. The table is read without a WHERE and its first row answers.
QVariant ParametroSistema(const QString& Coluna)
{
    Query q(kDataBase);
    q.SQL().Add(QStringLiteral("SELECT ") + Coluna + QStringLiteral(" FROM KORVA.CONFIG_KORVA"));
    q.Open();
    if (q.IsEmpty()) return QVariant();
    return q.FieldByName(Coluna).Value();
}

// The company comes from the database function, the same one LogotipoEmpresa filters by. The cast
// makes the variant hold an int whatever numeric type the field has.
QVariant EmpresaAtual()
{
    auto q = newQuery({"select PKG_KORVA.Get_Empresa() EMPRESA from dual"});
    q->Open();
    return QVariant(int(q->FieldByName(QStringLiteral("EMPRESA")).AsInteger()));
}

// Each call consumes a number: nextval advances the sequence at once and a rollback does not give
// the number back, so gaps are normal and the function must not be used just to look at the value.
double ProximoSequencial(const QString& NomeSequence)
{
    const QString name = NomeSequence.trimmed();
    try {
        // The sequence's name is the code's; nextval takes it as a value.
        auto q = newQuery({"SELECT nextval(:sequencia) SEQUENCIAL FROM DUAL"});
        q->ParamByName(QStringLiteral("sequencia")).SetAsString(name);
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL")).AsFloat();
    } catch (const platform::Abort&) {
        // An Abort passes through unchanged; the handler below would otherwise turn it into an
        // error about the sequence.
        throw;
    } catch (...) {
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

QString UsuarioBanco()
{
    // The login user, as Oracle's USER: it does not change when the
    // application role is enabled.
    auto q = newQuery({"select session_user \"USER\" from dual"});
    q->Open();
    return q->FieldByName(QStringLiteral("USER")).AsString();
}

// Reads the database server's clock, so workstations with differing clocks still get comparable
// times.
QDateTime DataHoraServidor()
{
    auto q = newQuery({"SELECT SYSDATE() \"Data\" FROM DUAL"});
    q->Open();
    return q->FieldByName(QStringLiteral("Data")).AsDateTime();
}

QString NomeEmpresa(double Codigo)
{
    // Zero and negative codes stand for all companies and are answered without a query.
    if (Codigo <= 0) return QStringLiteral("<Todas>");
    auto q = newQuery({"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(Codigo);
    q->Open();
    return q->FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

// The logo is optional to callers: no company row, a null field, bytes that do not decode as BMP
// and any exception on the way all give nullopt, and nothing is raised.
std::optional<QImage> LogotipoEmpresa()
{
    try {
        auto q = newQuery({"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = PKG_KORVA.GET_EMPRESA()"});
        q->Open();
        if (q->IsEmpty()) return std::nullopt;
        const auto& f = q->FieldByName(QStringLiteral("LOGOTIPO"));
        if (f.IsNull()) return std::nullopt;
        QImage image;
        if (!image.loadFromData(f.AsBytes(), "BMP")) return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

QString RamoAtividadeEmpresa(double Codigo)
{
    auto q = newQuery({"SELECT RAMO_ATIVIDADE FROM KORVA_FIS.EMPRESA ", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "});
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(Codigo);
    q->Open();
    if (q->IsEmpty()) return QString();
    return q->FieldByName(QStringLiteral("RAMO_ATIVIDADE")).AsString();
}

bool UsuarioPossuiRole(const QString& Role)
{
    // A role granted directly to the login user; one received through another
    // role does not count.
    auto q = newQuery({"SELECT u.rolname USERNAME, u.oid USER_ID",
                       "    FROM pg_catalog.pg_roles u",
                       "    WHERE exists (select * from pg_catalog.pg_auth_members privs, pg_catalog.pg_roles role",
                       "                          where privs.member = u.oid",
                       "                            and privs.roleid = role.oid",
                       "                            and role.rolname = :ROLE)",
                       "      AND u.rolname = session_user"});
    // The name as the server reads it in SQL: unquoted it folds to lower case
    // (where Oracle folded to upper), so "KORVA_ADMIN" is korva_admin; a
    // quoted name keeps its case.
    const QString nome = Role.trimmed();
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // quote. A quoted name loses its outer quotes and each doubled inner quote becomes one:
    // "Ab""c" is looked up as Ab"c, while unquoted Ab is looked up as ab.
    const bool entreAspas = nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"'));
    q->ParamByName(QStringLiteral("ROLE")).SetAsString(entreAspas ? nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                                                   : nome.toLower());
    q->Open();
    return !q->IsEmpty();
}

bool PermissaoAcao(const QString& Acao, const QString& Formulario)
{
    (void)Acao;
    (void)Formulario;
    return true;
}

// Removes all values stored under the key. GravaClausulaIn only adds rows, so a key that is used
// again without this call still carries its earlier values.
void LimpaClausulaIn(int Chave)
{
    auto q = newQuery({"DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q->ParamByName(QStringLiteral("Chave")).SetAsInteger(Chave);
    q->ExecSQL();
}

// Adds one value under the key, in the column that suits its type; call it once per value. For the
// number 12 the statement is INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE ,
// :DADOS ), the closing parenthesis of the column list coming from the column text.
void GravaClausulaIn(int Chave, const QVariant& Valor)
{
    QString column;
    // A null variant is sent to the default branch whatever its type, so it raises instead of
    // storing a row. Types not listed, such as bool, end there too.
    switch (Valor.isNull() ? QMetaType::UnknownType : Valor.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Double:
    case QMetaType::UChar: case QMetaType::Char: case QMetaType::SChar:
        column = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate: case QMetaType::QDateTime:
        column = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        column = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(kDataBase);
    q.SQL().Add(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , ") + column + QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.ParamByName(QStringLiteral("CHAVE")).SetAsInteger(Chave);
    // The value travels as text the database reads back exactly.
    q.ParamByName(QStringLiteral("DADOS")).SetAsString(VarToSqlText(Valor));
    q.ExecSQL();
}

// Tells the user itself why a category is refused, so a caller that adds its own message would
// show two. Zero, meaning no category, passes without a query.
bool CategoriaPedidoAtiva(double Sequencial)
{
    if (Sequencial == 0) return true;
    auto q = newQuery({" Select Ativa ", "   from korva_ven.categoria_pedido ",
                       "  where sequencial_categoria_pedido = :sequencial_categoria_pedido"});
    q->ParamByName(QStringLiteral("sequencial_categoria_pedido")).SetAsFloat(Sequencial);
    q->Open();
    if (q->IsEmpty()) {
        Dialogs::MessageBox(QStringLiteral("Categoria não cadastrada!"), QStringLiteral("Atenção"),
                            platform::ui::MB_ICONWARNING);
        return false;
    }
    if (q->FieldByName(QStringLiteral("Ativa")).AsInteger() == 0) {
        Dialogs::MessageBox(QStringLiteral("Atenção! Esta categoria está desativada!"), QStringLiteral("Atenção"),
                            platform::ui::MB_ICONERROR);
        return false;
    }
    return true;
}

// Zero is returned for a layout that does not exist as well as for one whose ativo is 0; callers
// cannot tell the two apart.
double LayoutExportacaoAtivo(double Id)
{
    auto q = newQuery({"SELECT ativo FROM korva_ven.layout_exp WHERE id_layout_exp = :id_layout_exp"});
    q->ParamByName(QStringLiteral("id_layout_exp")).SetAsFloat(Id);
    q->Open();
    if (q->IsEmpty()) return 0;
    return q->FieldByName(QStringLiteral("ativo")).AsFloat();
}

// As with the layouts, an unknown id gives the same 0 as a stored zero.
int EntidadeAtiva(double IdEntidade)
{
    auto q = newQuery({" select ativa ", "   from korva_ven.entidade ", "  where id_entidade = :id_entidade "});
    q->ParamByName(QStringLiteral("id_entidade")).SetAsFloat(IdEntidade);
    q->Open();
    if (q->IsEmpty()) return 0;
    return int(q->FieldByName(QStringLiteral("ativa")).AsInteger());
}

// The two names match differently, both ignoring case: NomeRecurso must equal the whole resource
// name, while NomeApi need only occur within the API's name, so "abc" finds "Api ABC 2". An API
// without a url does not count.
bool RecursoApiHabilitado(const QString& NomeApi, const QString& NomeRecurso)
{
    auto q = newQuery({"select 1                                                    ",
                       " from korva_mat.integracao_api     ia                      ",
                       " ,    korva_mat.integracao_recurso ir                      ",
                       "where upper(ir.nome_recurso) = upper(:NomeRecurso)         ",
                       "  and ir.id_integracao_api   = ia.id_integracao_api        ",
                       "  and upper(ia.nome)         like ('%'||upper(:nomeApi)||'%')",
                       "  and ia.url                 is not null                   "});
    q->ParamByName(QStringLiteral("NomeRecurso")).SetAsString(NomeRecurso);
    q->ParamByName(QStringLiteral("nomeApi")).SetAsString(NomeApi);
    q->Open();
    return !q->IsEmpty();
}

// The new query is opened before it replaces the old one, so if Open raises the caller keeps its
// previous query. On success the previous one is destroyed, and pointers from an earlier call
// become invalid. The returned pointer is still owned by the query argument.
Query* AbreConsulta(std::unique_ptr<Query>& query, const QString& SQL)
{
    auto q = std::make_unique<Query>(kDataBase);
    q->SQL().SetText(SQL);
    q->Open();
    query = std::move(q);
    return query.get();
}

} // namespace korva::framework
