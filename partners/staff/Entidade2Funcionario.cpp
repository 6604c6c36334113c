/*
 * Edits a partner's employment record on one tabbed form, with side lists for permitted companies,
 * subordinates and cost objects that hang on the employee code. A caller opens the form's query
 * for a stored employment or for a new one; showing the form then reads the row again for the
 * hub's current partner, locks what may not change and puts an open employment in edit. Posting
 * passes through the dataset's events, which fill defaults and validate. The side lists need a
 * stored employee code, so they save the main row first and then commit their own statements at
 * once. Permission controls are built from a catalogue and kept in a map by column name, which the
 * later show and enable rules rely on.
 */
#include "partners/staff/Entidade2Funcionario.h"

#include "framework/Campos.h"
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/staff/Entidade2FuncionarioInterno.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/staff/Permissoes.h"
#include "partners/staff/RegrasFuncionario.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace staff = partners::staff;

// Set by the constructor and put back to null by the destructor, so it is null whenever no
// instance of the form exists.
TF_Entidade2_Funcionario* F_Entidade2_Funcionario = nullptr;

namespace {

// An SQL comment, ignored by the server when it runs a statement. It is put in front of the text,
// so it must stay a closed comment or it would swallow the statement that follows.
const QString kTag = u"/*PRG #4375*/"_s;

// Columns both statements write, besides the flags of the catalogue.
const QStringList kColunas = {
    u"ID_ENTIDADE"_s, u"CODIGO_EMPRESA"_s, u"TIPO"_s, u"CODIGO_RE"_s, u"NOME"_s, u"SITUACAO"_s, u"REFERENCIA_NUMERICA"_s,
    u"USERNAME"_s, u"CODIGO_FUNCAO"_s, u"CODIGO_OBJETO_CUSTO"_s, u"CONTA_CONTABIL"_s, u"ORGAO_EMISSOR_RG"_s, u"DATA_EMISSAO_RG"_s,
    u"UF_EMISSAO_RG"_s, u"CNH"_s, u"DATA_VALIDADE_CNH"_s, u"NUMERO_PIS"_s, u"ID_SEGURADORA"_s, u"CODIGO_SEGURO"_s,
    u"DATA_VIGENCIA_SEGURO"_s, u"NUMERO_CARTEIRA_TRABALHO"_s, u"SERIE_CARTEIRA_TRABALHO"_s, u"DATA_EMISSAO_CARTEIRA"_s,
    u"UF_EMISSAO_CARTEIRA"_s, u"NOME_PAI"_s, u"NOME_MAE"_s, u"DATA_NASCIMENTO"_s, u"LOCAL_NASCIMENTO"_s, u"UF_NASCIMENTO"_s,
    u"NUMERO_CARTEIRA_RESERVISTA"_s, u"CATEGORIA_RESERVISTA"_s, u"TITULO_ELEITOR"_s, u"ZONA_TITULO_ELEITOR"_s,
    u"SECAO_TITULO_ELEITOR"_s, u"DATA_CHEGADA"_s, u"CASADO_BRASILEIRO"_s, u"NATURALIZADO"_s, u"NOME_CONJUGE"_s, u"SEXO"_s,
    u"GRUPO_SANGUINEO"_s, u"DEFICIENTE_FISICO"_s, u"TIPO_DEFICIENCIA"_s, u"ID_NACIONALIDADE"_s, u"ID_NACIONALIDADE_PAI"_s,
    u"ID_NACIONALIDADE_MAE"_s, u"ID_COR_RACA"_s, u"ID_ESTADO_CIVIL"_s, u"NUMERO_REGISTRO"_s, u"NUMERO_CHAPEIRA"_s,
    u"NUMERO_CARTAO"_s, u"NUMERO_FOLHA"_s, u"CONTA_FGTS"_s, u"CODIGO_BANCO_FGTS"_s, u"CODIGO_AGENCIA_FGTS"_s,
    u"DIGITO_AGENCIA_FGTS"_s, u"DIGITO_CONTA_FGTS"_s, u"ID_TIPO_FOLHA"_s, u"ID_SINDICATO"_s, u"ID_TIPO_FUNCIONARIO"_s,
    u"ID_CARGO"_s, u"ID_HORARIO_TRABALHO"_s, u"ID_GRAU_INSTRUCAO"_s, u"ID_TIPO_PAGAMENTO"_s, u"CODIGO_BANCO"_s,
    u"CODIGO_AGENCIA"_s, u"DIGITO_AGENCIA"_s, u"CONTA_BANCARIA"_s, u"DIGITO_CONTA_BANCARIA"_s, u"TIPO_CONTA"_s,
    u"ID_VINCULO_EMPREGATICIO"_s, u"ID_JORNADA_TRABALHO"_s, u"ID_FPAS"_s, u"ID_PLANO_SAUDE"_s, u"ID_OCORRENCIA_SEFIP"_s,
    u"ID_CATEGORIA_TRABALHADOR"_s, u"ESTAGIARIO"_s, u"DATA_ADMISSAO"_s, u"ID_CAGED_ADMISSAO"_s, u"DATA_INICIO_EXPERIENCIA"_s,
    u"DATA_FINAL_EXPERIENCIA"_s, u"DIAS_PRIMEIRO_PERIODO"_s, u"DIAS_PRORROGACAO"_s, u"DATA_INICIO_PRORROGACAO"_s,
    u"DATA_FINAL_PRORROGACAO"_s, u"SALARIO_CONTRATUAL"_s, u"APRENDIZ"_s, u"CONTRIBUICAO_SINDICAL_ADMISSAO"_s,
    u"PERIODICIDADE_EXAME"_s, u"DATA_ULTIMO_EXAME"_s, u"POSSUI_ADICIONAL_PERICULOSIDAD"_s, u"POSSUI_ADICIONAL_INSALUBRIDADE"_s,
    u"PERCENTUAL_INSALUBRIDADE"_s, u"CONTRIBUI_PREVIDENCIA"_s, u"CONTRIBUI_MENSALIDADE"_s, u"CONTRIBUI_CONFEDERATIVA"_s,
    u"CONTRIBUI_SINDICAL"_s, u"UTILIZA_VALE_TRANSPORTE"_s, u"UTILIZA_VALE_REFEICAO"_s, u"RECEBE_CESTA_BASICA"_s,
    u"RECEBE_ADIANTAMENTO_SALARIAL"_s, u"RECEBE_HORA_EXTRA"_s, u"RECEBE_GRATIFICACAO_FUNCAO"_s, u"CARTAO_PONTO_AUTOMATICO"_s,
    u"DATA_DEMISSAO"_s, u"ID_CAUSA_DEMISSAO"_s, u"DATA_AVISO_PREVIO"_s, u"ID_TIPO_AVISO"_s, u"ID_CAGED_DEMISSAO"_s,
    u"CUSTO_HORA_NORMAL"_s, u"CUSTO_HORA_EXTRA"_s, u"CUSTO_HORA_TERCEIRO"_s};
// Written by the insert only.
const QStringList kSoInsere = {u"TIPO_FUNCIONARIO"_s, u"CODIGO_ESTABELECIMENTO"_s, u"CODIGO_SECAO"_s, u"GERENTE_VENDAS"_s,
                               u"ALTERAR_FINANCEIRO_MATRICULA"_s, u"APONTAMENTO_BIS"_s, u"MOTIVO_DEMISSAO"_s, u"SALARIO"_s};
// Flags the database keeps not null: an empty value is written as no right.
const QStringList kMarcasZero = {u"CASADO_BRASILEIRO"_s, u"NATURALIZADO"_s, u"DEFICIENTE_FISICO"_s, u"ESTAGIARIO"_s,
                                 u"APRENDIZ"_s, u"CONTRIBUICAO_SINDICAL_ADMISSAO"_s, u"POSSUI_ADICIONAL_PERICULOSIDAD"_s,
                                 u"POSSUI_ADICIONAL_INSALUBRIDADE"_s, u"CONTRIBUI_PREVIDENCIA"_s, u"CONTRIBUI_MENSALIDADE"_s,
                                 u"CONTRIBUI_CONFEDERATIVA"_s, u"CONTRIBUI_SINDICAL"_s, u"UTILIZA_VALE_TRANSPORTE"_s,
                                 u"UTILIZA_VALE_REFEICAO"_s, u"RECEBE_CESTA_BASICA"_s, u"RECEBE_ADIANTAMENTO_SALARIAL"_s,
                                 u"RECEBE_HORA_EXTRA"_s, u"RECEBE_GRATIFICACAO_FUNCAO"_s, u"CARTAO_PONTO_AUTOMATICO"_s,
                                 u"GERENTE_VENDAS"_s, u"ALTERAR_FINANCEIRO_MATRICULA"_s, u"APONTAMENTO_BIS"_s};

// The bound value of a column, an empty flag written as its "none" value.
QString valor(const QString& c)
{
    // This list is looked at before the catalogue, so a column found in both gets the numeric
    // fallback. APRENDIZ, for example, becomes COALESCE(:APRENDIZ, 0), and a null parameter is
    // then stored as 0. The parameter keeps the column's name, since the statements bind by name.
    if (kMarcasZero.contains(c)) return u"COALESCE(:%1, 0)"_s.arg(c);
    // For a catalogue column the type of padrao picks the fallback: no default gives the bare
    // parameter, a text default gives a letter, anything else gives 0. The letter is written out
    // in the code and not taken from padrao, so a new text column whose empty value is not N needs
    // its own case here.
    if (const staff::Permissao* p = staff::PermissaoPorColuna(c)) {
        if (p->padrao.isNull()) return u":"_s + c;
        if (p->padrao.typeId() == QMetaType::QString)
            return u"COALESCE(:%1, '%2')"_s.arg(c, c == u"MODO_EMISSAO_DOCUMENTO_EDOC"_s ? u"I"_s : u"N"_s);
        return u"COALESCE(:%1, 0)"_s.arg(c);
    }
    // Columns outside both lists are written as bound, so an empty field is stored as null.
    return u":"_s + c;
}

// Reads the employment with the descriptions the form shows. Only the company is an inner join;
// the other tables are left joined, so a row with blank codes still appears. Zero or null in
// CODIGO_RE or CODIGO_EMPRESA switches that filter off, and SEM_LINHA other than 0 makes the
// result empty whatever the other parameters hold. The order puts an employment with no dismissal
// date first, then the latest dismissal, then the highest code, so the first row is the current
// employment if there is one.
QString sqlFuncionario()
{
    return kTag + u" SELECT F.*, E.CEP, E.ENDERECO, E.NUMERO, E.BAIRRO, E.CIDADE, E.E_MAIL, E.FONE,"
                  " E.DATA_NASCIMENTO NASCIMENTO_ENTIDADE, E.UF, E.RG_INSCRICAO, E.CPF_CNPJ,"
                  " C.CONTA NUMERO_CONTA, C.DESCRICAO DESCRICAO_CONTA, EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"
                  " FU.DESCRICAO DESCRICAO_FUNCAO, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO,"
                  " N.CODIGO_NACIONALIDADE, NP.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_PAI,"
                  " NM.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_MAE, CR.CODIGO_COR_RACA, EC.CODIGO_ESTADO_CIVIL,"
                  " GI.CODIGO_GRAU_INSTRUCAO, VE.CODIGO_VINCULO_EMPREGATICIO, FP.CODIGO_FPAS, FP.DESCRICAO DESCRICAO_FPAS,"
                  " FP.PERCENTUAL PERCENTUAL_FPAS, OS.CODIGO_OCORRENCIA_SEFIP, OS.DESCRICAO DESCRICAO_OCORRENCIA_SEFIP,"
                  " S.NOME NOME_SEGURADORA, NVL(F.CANCELAR_ORDEM_COMPRA_GADO, 0) CANCELAR_OC_GADO, CG.NUMERO_CBO,"
                  " CD.CODIGO_CAGED || ' - ' || CD.DESCRICAO DESCRICAO_CAGEDD,"
                  " CDM.CODIGO_CAUSA_DEMISSAO || ' - ' || CDM.DESCRICAO CAUSA_DEMISSAO,"
                  " TA.ID_TIPO_AVISO || ' - ' || TA.DESCRICAO DESCRICAO_TIPO_AVISO"
                  "  FROM KORVA_RH.FUNCIONARIO F"
                  "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = F.CODIGO_EMPRESA"
                  "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                  "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = F.CONTA_CONTABIL"
                  "  LEFT JOIN KORVA_RH.FUNCAO FU ON FU.CODIGO_FUNCAO = F.CODIGO_FUNCAO"
                  "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = F.CODIGO_OBJETO_CUSTO"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = F.ID_NACIONALIDADE"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE NP ON NP.ID_NACIONALIDADE = F.ID_NACIONALIDADE_PAI"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE NM ON NM.ID_NACIONALIDADE = F.ID_NACIONALIDADE_MAE"
                  "  LEFT JOIN KORVA_RH.COR_RACA CR ON CR.ID_COR_RACA = F.ID_COR_RACA"
                  "  LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = F.ID_ESTADO_CIVIL"
                  "  LEFT JOIN KORVA_RH.GRAU_INSTRUCAO GI ON GI.ID_GRAU_INSTRUCAO = F.ID_GRAU_INSTRUCAO"
                  "  LEFT JOIN KORVA_RH.VINCULO_EMPREGATICIO VE ON VE.ID_VINCULO_EMPREGATICIO = F.ID_VINCULO_EMPREGATICIO"
                  "  LEFT JOIN KORVA_RH.FPAS FP ON FP.ID_FPAS = F.ID_FPAS"
                  "  LEFT JOIN KORVA_RH.OCORRENCIA_SEFIP OS ON OS.ID_OCORRENCIA_SEFIP = F.ID_OCORRENCIA_SEFIP"
                  "  LEFT JOIN KORVA_FIS.SEGURADORA S ON S.ID_SEGURADORA = F.ID_SEGURADORA"
                  "  LEFT JOIN KORVA_RH.CARGO CG ON CG.ID_CARGO = F.ID_CARGO"
                  "  LEFT JOIN KORVA_RH.CAGED CD ON CD.ID_CAGED = F.ID_CAGED_DEMISSAO"
                  "  LEFT JOIN KORVA_RH.CAUSA_DEMISSAO CDM ON CDM.ID_CAUSA_DEMISSAO = F.ID_CAUSA_DEMISSAO"
                  "  LEFT JOIN KORVA_RH.TIPO_AVISO TA ON TA.ID_TIPO_AVISO = F.ID_TIPO_AVISO"
                  " WHERE F.ID_ENTIDADE = :ID_ENTIDADE"
                  "   AND (COALESCE(:CODIGO_RE, 0) = 0 OR F.CODIGO_RE = :CODIGO_RE)"
                  "   AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR F.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
                  "   AND F.TIPO = 'PR' AND :SEM_LINHA = 0"
                  " ORDER BY F.DATA_DEMISSAO DESC NULLS FIRST, F.CODIGO_FUNCIONARIO DESC"_s;
}

// Both statements take their columns from the same lists, so they cannot drift apart: a column
// added to kColunas is inserted and updated alike. Those in kSoInsere appear here and not in
// sqlAltera, so a change to them on a stored row is not written by the update.
QString sqlInsere()
{
    return SqlInserePapel(kTag, u"KORVA_RH.FUNCIONARIO"_s,
                          QStringList{u"CODIGO_FUNCIONARIO"_s} + kColunas + kSoInsere + staff::ColunasPermissoes(), valor);
}

// CODIGO_FUNCIONARIO is passed twice, once among the columns and once as the key of the row to
// change. Each value goes through valor, so a flag emptied on an existing row falls back in the
// same way as on a new one.
QString sqlAltera()
{
    return SqlAlteraPapel(kTag, u"KORVA_RH.FUNCIONARIO"_s, QStringList{u"CODIGO_FUNCIONARIO"_s} + kColunas + staff::ColunasPermissoes(),
                          u"CODIGO_FUNCIONARIO"_s, valor);
}

void executa(const QString& sql, const QVariantList& valores) { funcionario::Executa(sql, valores); }
void confirma() { funcionario::Confirma(); }

// The global search over sql with its own parameters bound besides the typed words.
QVariant pesquisaComValores(const QString& sql, int coluna, const QVariantMap& valores)
{
    // The search form and its query are shared, so the query is closed before its text is
    // replaced, and the parameters are bound after the new text has defined them. The :wordsearch
    // parameter is not bound here; WordSearch tells the form that the statement uses it. The
    // column number counts from 1: in a list of description and code, 2 returns the code.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    for (auto i = valores.begin(); i != valores.end(); ++i) p->Query.ParamByName(i.key()).SetValue(i.value());
    p->ResultField = coluna;
    p->WordSearch = true;
    return p->Open();
}

// Gives -1 when the dataset is closed or the field is blank, so a search can still be opened
// before the row has a code. In the cost object search, -1 matches no link as long as codes are
// not negative, and the whole active list is offered.
QVariant codigoOuNenhum(db::Query& q, const char* campo)
{
    const QVariant v = q.Active() ? Valor(q, campo) : QVariant();
    return Vazio(v) ? QVariant(-1) : v;
}

// The description of an account number among the company's and its head offices' accounts.
QString contaDaEmpresa(const QVariant& conta, const QVariant& empresa)
{
    // Text that is not a whole number gives an empty description without asking the database: "
    // 1203 " is looked up as 1203, while "12a" ends here.
    bool ok = false;
    const qint64 numero = conta.toString().trimmed().toLongLong(&ok);
    if (!ok) return {};
    db::Query q;
    // FILIAL pairs a head office in CODIGO_EMPRESA with its branch in CODIGO_EMPRESA_FILIAL. If
    // company 5 is a branch of company 1, the accounts of both qualify. The comparison in the
    // ORDER BY is true for the company's own account and true sorts first in descending order, so
    // when both have the number the one of company 5 is taken.
    q.SQL().Add(kTag + u" SELECT C.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = :CONTA"
                       "   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
                       "        WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"
                       " ORDER BY C.CODIGO_EMPRESA = :EMPRESA DESC LIMIT 1"_s);
    q.ParamByName(u"CONTA"_s).SetAsInteger(numero);
    // A blank company is bound as -1, because a comparison with null would match nothing and leave
    // the sort without a defined order.
    q.ParamByName(u"EMPRESA"_s).SetValue(Vazio(empresa) ? QVariant(-1) : empresa);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// This list has no :wordsearch, so the field that uses it turns porPalavra off; kFuncoes has the
// parameter and leaves it on. Both put the code in the second column.
const QString kEmpresas = u"SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_EMPRESA \"Código\" FROM KORVA_FIS.EMPRESA ORDER BY 1"_s;
const QString kFuncoes =
    u"SELECT DESCRICAO \"Descrição\", CODIGO_FUNCAO \"Código\" FROM KORVA_RH.FUNCAO WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch)"_s;

} // namespace

namespace funcionario {

QString Tag() { return kTag; }

// Values are bound by position, and their order must follow the numbering of the parameters. A
// statement may repeat :1 and still takes a single value for it, as those of marcaTodos do.
void Executa(const QString& sql, const QVariantList& valores)
{
    db::Query q;
    q.SQL().Add(sql);
    for (int i = 0; i < valores.size(); ++i) q.ParamAt(i).SetValue(valores[i]);
    q.ExecSQL();
}

// Commits whatever is pending on the connection, not just the last statement, and opens a new
// transaction at once. When it returns a transaction is open in either case, so later work does
// not have to start one.
void Confirma()
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    if (base.InTransaction()) base.Commit();
    base.StartTransaction();
}

} // namespace funcionario

// Wires the whole form once: statements, dataset events, tabs, controls and handlers. Controls
// bind to DS_Papel, the base's data source, while the code reads the row through qryFuncionario,
// which is bound to the base's Q_Papel. No row is read here; that happens in abre.
TF_Entidade2_Funcionario::TF_Entidade2_Funcionario(QWidget* owner)
    : TF_Entidade2_Papel(owner, 7), qryFuncionario(Q_Papel), DS_FuncEmpresa(&qryFuncEmpresa),
      DS_FuncSubordinado(&qryFuncSubordinado), DS_FuncObjCusto(&qryFuncObjCusto)
{
    setObjectName(u"F_Entidade2_Funcionario"_s);
    SetCaption(u"Funcionário"_s);
    F_Entidade2_Funcionario = this;
    Declara({.sql = sqlFuncionario(), .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :OLD_CODIGO_FUNCIONARIO"_s,
             .identidade = {{u"NOME"_s, &TEntidade::Nome}},
             .novaLinha = {},
             // Every save commits (staff::GravaLinhaFuncionario), behind a savepoint until then.
             .linhaPropria = true});
    // Defaults and checks hang on the dataset's own events and not on the buttons, so an insert or
    // post started from a side list passes through them as well as one from the save button.
    qryFuncionario.OnNewRecord = [this](db::DataSet&) { novaLinha(); };
    qryFuncionario.BeforePost = [this](db::DataSet&) { antesDeGravar(); };
    // Membership of the role is not enough: the user KORVA, in any letter case, is left out. The
    // flag decides whether the permissions tab is visible and whether the user name can be typed.
    administrador_ = UsuarioPossuiRole(u"korva_admin"_s) && UsuarioBanco().toUpper() != u"KORVA"_s;

    qryFuncEmpresa.SQL().Add(kTag + u" SELECT FE.SEQUENCIAL_FUNCIONARIO_EMPRESA, FE.CODIGO_FUNCIONARIO, FE.CODIGO_EMPRESA,"
                                    " E.RAZAO_SOCIAL, E.CGC FROM KORVA_RH.FUNCIONARIO_EMPRESA FE"
                                    " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = FE.CODIGO_EMPRESA"
                                    " WHERE FE.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ORDER BY FE.CODIGO_EMPRESA"_s);
    // The left join keeps a subordinate link in the list even if no employee row matches its code;
    // the name and user name are then blank.
    qryFuncSubordinado.SQL().Add(kTag + u" SELECT S.SEQUENCIAL_SUBORDINADO, S.CODIGO_FUNCIONARIO, S.CODIGO_SUBORDINADO,"
                                        " S.APROVACAO_TITULO, F.NOME, F.USERNAME FROM KORVA_RH.FUNCIONARIO_SUBORDINADO S"
                                        " LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = S.CODIGO_SUBORDINADO"
                                        " WHERE S.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ORDER BY F.NOME"_s);
    // The employee is tested in the join and not in the WHERE, so each active cost object is
    // listed and those without a link get PERMITIDO 0. Moved to the WHERE, the test would drop the
    // unlinked ones and leave nothing to tick. The description is padded on the left by four
    // blanks a level, 8 blanks at level 2, and cut at 120 characters.
    qryFuncObjCusto.SQL().Add(kTag + u" SELECT CASE WHEN OCF.CODIGO_OBJETO_CUSTO IS NULL THEN 0 ELSE 1 END PERMITIDO,"
                                     " O.CODIGO_OBJETO_CUSTO, O.CLASSIFICACAO,"
                                     " SUBSTR(LPAD(O.DESCRICAO, LENGTH(O.DESCRICAO) + 4 *"
                                     " PKG_OBJETO_CUSTO_FUNCIONARIO.NIVEL(O.CLASSIFICACAO)), 1, 120) DESCRICAO"
                                     "  FROM KORVA_GER.OBJETO_CUSTO O"
                                     "  LEFT JOIN KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                                     "         ON OCF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                                     "        AND OCF.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO"
                                     " WHERE O.ATIVO = 1 ORDER BY O.CLASSIFICACAO, O.CODIGO_OBJETO_CUSTO"_s);
    // PERMITIDO is computed by the query and has no column to be written to. A post therefore
    // stays in the cache, and the handler below reports the record as applied without sending
    // anything; the real insert or delete is done by marcaObjeto.
    qryFuncObjCusto.SetCachedUpdates(true);
    qryFuncObjCusto.OnUpdateRecord = [](db::DataSet&, db::UpdateKind, db::UpdateAction& a) { a = db::UpdateAction::Applied; };

    PageControl1 = CriaPaginas();
    TS_Geral = PageControl1->AddSheet(u"TS_Geral"_s, u"Geral"_s);
    TS_Documentos = PageControl1->AddSheet(u"TS_Documentos"_s, u"Documentos"_s);
    TS_Empresas = PageControl1->AddSheet(u"TS_Empresas"_s, u"Empresas Permitidas"_s);
    TS_Subordinados = PageControl1->AddSheet(u"TS_Subordinados"_s, u"Subordinados"_s);
    TS_ObjetosCusto = PageControl1->AddSheet(u"TS_ObjetosCusto"_s, u"Objetos de Custo"_s);
    TS_Permissoes = PageControl1->AddSheet(u"TS_Permissoes"_s, u"Permissões"_s);
    TS_Folha = PageControl1->AddSheet(u"TS_Folha"_s, u"Folha Pagamento"_s);
    TS_Manutencao = PageControl1->AddSheet(u"TS_Manutencao"_s, u"Manutenção Industrial"_s);
    B_Retornar = AddButton(u"B_Retornar"_s, u"&Retornar ao funcionário principal"_s, u"Retornar ao funcionário principal"_s,
                           u"volta"_s);
    B_Retornar->setVisible(false);
    B_Novo->setVisible(false); // the role frame's: a new toolbar button must not bring it back
    B_Retornar->OnClick = [this](QObject*) { RetornarPrincipal(); };
    // The parameter needs a value before the first open: left null, the test ":SEM_LINHA = 0"
    // would not be true and no employment would be found.
    qryFuncionario.ParamByName(u"SEM_LINHA"_s).SetAsInteger(0);
    qryParametroFolha.SQL().SetText(kTag + u" SELECT CODIGO_EMPRESA, PERMITE_PERSONALIZAR_FPAS FROM KORVA_RH.PARAMETRO_FOLHA"
                                           " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s);
    DS_FuncDependente.SetDataSet(&qryFuncDependente);
    DS_RegistroDemissoes.SetDataSet(&Q_RegistroDemissoes);
    DS_Arquivo.SetDataSet(&Q_Arquivo);

    auto* ds = &DS_Papel;
    using T = TipoCampo;
    // The name given to a row here is the key for later lookups through codificado, get and
    // controle, and for the table in the form's own controle method. Renaming a control means
    // changing those strings too, as the compiler will not notice.
    geral_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Geral), ds,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = T::Codigo, .nome = u"edtEmpresa"_s, .largura = 70,
             .codigo = {.pesquisa = kEmpresas, .tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s,
                        .chave = u"CODIGO_EMPRESA"_s, .desconhecido = u"Empresa não cadastrada!"_s, .porPalavra = false}},
            {.rotulo = u"Objeto de Custo"_s, .campo = u"CODIGO_OBJETO_CUSTO"_s, .tipo = T::Codigo, .nome = u"edtObjetoCusto"_s,
             .largura = 70,
             // An inactive cost object is refused as an unknown one; the search leaves out those already linked.
             .codigo = {.desconhecido = u"Objeto de Custo não esta Ativo!!"_s,
                        .busca = [](const QVariant& c) {
                            return RetornaCampo(u"KORVA_GER.OBJETO_CUSTO"_s, u"DESCRICAO"_s, u"CODIGO_OBJETO_CUSTO"_s, u"ATIVO = 1"_s, c)
                                .toString();
                        },
                        .pesquisar = [this] {
                            return pesquisaComValores(
                                kTag + u" SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O"
                                       " WHERE O.ATIVO = 1 AND UPPER(O.DESCRICAO) LIKE UPPER(:wordsearch)"
                                       "   AND NOT EXISTS (SELECT 1 FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO X"
                                       "                    WHERE X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                                       "                      AND X.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO)"
                                       " ORDER BY 1"_s,
                                2, {{u"CODIGO_FUNCIONARIO"_s, codigoOuNenhum(qryFuncionario, "CODIGO_FUNCIONARIO")}});
                        },
                        .campoDescricao = u"DESCRICAO_OBJETO_CUSTO"_s}},
            {.rotulo = u"\"User name\""_s, .campo = u"USERNAME"_s, .tipo = T::Codigo, .nome = u"edtUsername"_s, .largura = 180,
             .tamanho = 128,
             .codigo = {.pesquisar = [] {
                            // Offers the roles that can log in and are direct members of
                            // korva_user; a role that belongs to it through another role is not
                            // listed, because PG_AUTH_MEMBERS is joined for one level. The name is
                            // in column 1, and that is the column returned.
                            return PesquisaCodigo(u"SELECT U.ROLNAME \"USERNAME\", U.OID \"USER_ID\" FROM PG_CATALOG.PG_ROLES U"
                                                  " JOIN PG_CATALOG.PG_AUTH_MEMBERS M ON M.MEMBER = U.OID"
                                                  " JOIN PG_CATALOG.PG_ROLES R ON R.OID = M.ROLEID AND R.ROLNAME = 'korva_user'"
                                                  " WHERE U.ROLCANLOGIN AND UPPER(U.ROLNAME) <> 'KORVA'"
                                                  "   AND UPPER(U.ROLNAME) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                                                  true, 1);
                        },
                        .aoSair = [this](CampoCodificado&) { usuarioSaiu(); }}},
            {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA"_s, .tipo = T::Codigo, .nome = u"edtConta"_s, .largura = 120,
             // The active last-level accounts of the row's company and of the companies it is a branch of.
             .codigo = {.busca = [this](const QVariant& c) {
                            return contaDaEmpresa(c, Valor(qryFuncionario, "CODIGO_EMPRESA"));
                        },
                        .pesquisar = [this] {
                            // Column 2 is the account number, the value this field shows through
                            // NUMERO_CONTA. The internal code is in the fourth column and is
                            // listed for information only.
                            return pesquisaComValores(
                                kTag + u" SELECT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\","
                                       " C.CODIGO_CONTA_CONTABIL \"Código\" FROM KORVA_FIS.CONTA_CONTABIL C"
                                       " WHERE C.ATIVA = 1 AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"
                                       "   AND (C.CODIGO_EMPRESA = :codigo_empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA"
                                       "        FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))"
                                       "   AND UPPER(C.DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY C.CLASSIFICACAO, C.CONTA"_s,
                                2, {{u"codigo_empresa"_s, codigoOuNenhum(qryFuncionario, "CODIGO_EMPRESA")}});
                        },
                        .campoDescricao = u"DESCRICAO_CONTA"_s}},
            {.rotulo = u"Código Função"_s, .campo = u"CODIGO_FUNCAO"_s, .tipo = T::Codigo, .nome = u"edtFuncao"_s, .largura = 70,
             .codigo = {.pesquisa = kFuncoes, .tabela = u"KORVA_RH.FUNCAO"_s, .descricao = u"DESCRICAO"_s,
                        .chave = u"CODIGO_FUNCAO"_s}},
            {.rotulo = u"Situação"_s, .campo = u"SITUACAO"_s, .tipo = T::Opcoes, .nome = u"rgSituacao"_s,
             .itens = {u"Ativo"_s, u"Desligado"_s}, .valores = {u"A"_s, u"D"_s}, .colunas = 2},
            {.rotulo = u"Referência Numérica"_s, .campo = u"REFERENCIA_NUMERICA"_s, .nome = u"edtReferencia"_s, .largura = 80,
             .tamanho = 6},
        });
    // The command stands on its own row under the reference, not beside its caption.
    B_GeraReferencia = Botao(TS_Geral, u"B_GeraReferencia"_s, u"Gerar próximo código  Referência Numérica"_s);
    geral_->layout()->addWidget(B_GeraReferencia, geral_->layout()->rowCount(), 1, Qt::AlignLeft);
    B_GeraReferencia->OnClick = [this](QObject*) { GeraReferencia(); };
    // Its search button follows it.
    if (auto* u = geral_->codificado(u"edtUsername"_s)) u->Edit->SetReadOnly(!administrador_);
    if (auto* e = geral_->codificado(u"edtEmpresa"_s)) e->AoEncontrar = [this](CampoCodificado&) { empresaSaiu(); };

    // RG_INSCRICAO is read-only because it belongs to the partner: sqlFuncionario joins it in from
    // ENTIDADE and kColunas does not write it. The other fields here are columns of the employee
    // row.
    documentos_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Documentos), ds,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Número"_s, .campo = u"RG_INSCRICAO"_s, .nome = u"edtRG"_s, .largura = 140, .somenteLeitura = true},
            {.rotulo = u"Órgão Emissor"_s, .campo = u"ORGAO_EMISSOR_RG"_s, .nome = u"edtOrgao"_s, .largura = 100, .tamanho = 20},
            {.rotulo = u"Data Emissão"_s, .campo = u"DATA_EMISSAO_RG"_s, .tipo = T::Data, .nome = u"edtEmissaoRG"_s},
            {.rotulo = u"UF Emissão"_s, .campo = u"UF_EMISSAO_RG"_s, .tipo = T::Codigo, .nome = u"edtUFRG"_s, .largura = 40,
             .tamanho = 2, .caixa = Caixa::Maiusculas,
             .codigo = {.pesquisa = u"SELECT NOME \"Nome\", UF \"U.F.\" FROM KORVA_MAT.ESTADO WHERE UPPER(NOME) LIKE UPPER(:wordsearch)"
                                    " ORDER BY 1"_s}},
            {.rotulo = u"CNH"_s, .campo = u"CNH"_s, .nome = u"edtCNH"_s, .largura = 140, .tamanho = 20},
            {.rotulo = u"Data Validade"_s, .campo = u"DATA_VALIDADE_CNH"_s, .tipo = T::Data, .nome = u"edtValidadeCNH"_s},
            {.rotulo = u"Seguradora"_s, .campo = u"ID_SEGURADORA"_s, .tipo = T::Codigo, .nome = u"edtSeguradora"_s, .largura = 70,
             // The id is the first column: the one the search returns.
             .codigo = {.tabela = u"KORVA_FIS.SEGURADORA"_s, .descricao = u"NOME"_s, .chave = u"ID_SEGURADORA"_s,
                        .pesquisar = [] {
                            return PesquisaCodigo(u"SELECT ID_SEGURADORA \"Código\", NOME \"Nome\" FROM KORVA_FIS.SEGURADORA"
                                                  " WHERE UPPER(NOME) LIKE UPPER(:wordsearch)"_s,
                                                  true, 1);
                        }}},
            {.rotulo = u"Código "_s, .campo = u"CODIGO_SEGURO"_s, .nome = u"edtCodigoSeguro"_s, .largura = 140, .tamanho = 30},
            {.rotulo = u"Vigência "_s, .campo = u"DATA_VIGENCIA_SEGURO"_s, .tipo = T::Data, .nome = u"edtVigencia"_s},
            {.rotulo = u"Pis/Pasep"_s, .campo = u"NUMERO_PIS"_s, .nome = u"edtPis"_s, .largura = 140, .tamanho = 20},
        });
    if (auto* p = documentos_->get<ui::DBEdit>("edtPis")) p->OnExit = [this](QObject*) { pisSaiu(); };

    // Companies and subordinates.
    auto lista = [&](ui::TabSheet* folha, ui::DBGrid*& grade, db::DataSource* fonte, QList<ui::GridColumn> colunas,
                     ui::SpeedButton*& adiciona, ui::SpeedButton*& exclui, const QString& nome) {
        // Lays out one list tab, the grid on the left and its two buttons on the right. The grid
        // and button parameters are references to members and are filled in here, so the calls
        // must come before the menus and click handlers that use those members.
        auto* h = new QHBoxLayout(folha);
        grade = new ui::DBGrid(folha);
        grade->setObjectName(u"Grid"_s + nome);
        grade->SetDataSource(fonte);
        grade->SetColumns(colunas);
        // Rows change through the buttons and their dialogs, never by typing in the grid.
        grade->SetReadOnly(true);
        h->addWidget(grade, 1);
        auto* v = new QVBoxLayout;
        adiciona = Botao(folha, u"B_Adiciona"_s + nome, u"&Adiciona"_s);
        exclui = Botao(folha, u"B_Exclui"_s + nome, u"&Exclui"_s);
        v->addWidget(adiciona);
        v->addWidget(exclui);
        v->addStretch(1);
        h->addLayout(v);
    };
    lista(TS_Empresas, GridEmpresas, &DS_FuncEmpresa,
          {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 300}, {u"CGC"_s, u"CNPJ"_s, 140}},
          B_AdicionaEmpresa, B_ExcluiEmpresa, u"Empresa"_s);
    lista(TS_Subordinados, GridSubordinados, &DS_FuncSubordinado,
          {{u"CODIGO_SUBORDINADO"_s, u"Código"_s, 80}, {u"NOME"_s, u"Nome"_s, 300}, {u"USERNAME"_s, u"\"User name\""_s, 140}},
          B_AdicionaSubordinado, B_ExcluiSubordinado, u"Subordinado"_s);
    MenuDaGrade(this, GridEmpresas, {{u"AdicionaEmpresa1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaEmpresa},
                                     {u"ExcluiEmpresa1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiEmpresa}});
    MenuDaGrade(this, GridSubordinados, {{u"AdicionaSubordinado1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaSubordinado},
                                         {u"ModificaSubordinado1"_s, u"&Modifica"_s, u"Alt+Return"_s, nullptr},
                                         {u"ExcluiSubordinado1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiSubordinado}});
    B_AdicionaEmpresa->OnClick = [this](QObject*) { adicionaEmpresa(); };
    B_AdicionaSubordinado->OnClick = [this](QObject*) { adicionaSubordinado(); };
    B_ExcluiEmpresa->OnClick = [this](QObject*) { excluiEmpresa(); };
    B_ExcluiSubordinado->OnClick = [this](QObject*) { excluiSubordinado(); };

    // Cost objects: each tick is written and committed at once.
    {
        auto* h = new QHBoxLayout(TS_ObjetosCusto);
        GridObjCusto = new ui::DBGrid(TS_ObjetosCusto);
        GridObjCusto->setObjectName(u"GridObjCusto"_s);
        GridObjCusto->SetDataSource(&DS_FuncObjCusto);
        GridObjCusto->SetColumns({{u"PERMITIDO"_s, u""_s, 30}, {u"CODIGO_OBJETO_CUSTO"_s, u"Código"_s, 70},
                                  {u"CLASSIFICACAO"_s, u"Classificação"_s, 120}, {u"DESCRICAO"_s, u"Descrição"_s, 400}});
        ui::CheckColumn(*GridObjCusto, 0, u"1"_s, u"0"_s);
        auto posta = [this] {
            // Does nothing unless the click or the space key has put the list in edit, so a click
            // that merely moves to another cell writes nothing. The new value is then posted to
            // the cache and passed to marcaObjeto, which stores it.
            if (!Editando(qryFuncObjCusto)) return;
            const int valor = Campo(qryFuncObjCusto, "PERMITIDO").AsInteger();
            qryFuncObjCusto.Post();
            marcaObjeto(valor);
        };
        GridObjCusto->OnCellClick = [posta](QObject*) { posta(); };
        GridObjCusto->OnKeyDown = [posta](ui::DBGrid&, int& key) {
            if (key == Qt::Key_Space) posta();
        };
        h->addWidget(GridObjCusto, 1);
        auto* v = new QVBoxLayout;
        B_SelecionaTodos = Botao(TS_ObjetosCusto, u"B_SelecionaTodos"_s, {}, u"selecionatodos"_s, 32, u"Selecionar Todos"_s);
        B_DesmarcarTodos = Botao(TS_ObjetosCusto, u"B_DesmarcarTodos"_s, {}, u"desmarcatodos"_s, 32, u"Desmarcar Todos"_s);
        B_InverterSelecao = Botao(TS_ObjetosCusto, u"B_InverterSelecao"_s, {}, u"inverte"_s, 32, u"Inverter Seleção"_s);
        B_SelecionaTodos->OnClick = [this](QObject*) { SelecionarTodos(); };
        B_DesmarcarTodos->OnClick = [this](QObject*) { DesmarcarTodos(); };
        B_InverterSelecao->OnClick = [this](QObject*) { InverterSelecao(); };
        for (QWidget* b : {B_SelecionaTodos, B_DesmarcarTodos, B_InverterSelecao}) v->addWidget(b);
        v->addStretch(1);
        h->addLayout(v);
    }

    // Permissions: a sub-tab per area of the catalogue, its groups boxed.
    {
        auto* v = new QVBoxLayout(TS_Permissoes);
        PageControl2 = new ui::PageControl(TS_Permissoes);
        PageControl2->setObjectName(u"PageControl2"_s);
        v->addWidget(PageControl2, 1);
        // Holds the next free row of each sub-tab's grid in linhas. Group boxes and loose controls
        // take their rows from the same counter, so they follow the order of the catalogue and do
        // not land on top of each other.
        std::map<QString, QGridLayout*> grades;
        std::map<QString, int> linhas;
        for (const QString& s : staff::SubAbasPermissoes()) {
            auto* folha = PageControl2->AddSheet(u"TS_"_s + s, s);
            auto* rolagem = new QScrollArea(folha);
            rolagem->setWidgetResizable(true);
            auto* dentro = new QWidget(rolagem);
            auto* g = new QGridLayout(dentro);
            rolagem->setWidget(dentro);
            (new QVBoxLayout(folha))->addWidget(rolagem);
            grades[s] = g;
        }
        // Boxes are found by group name alone, without the sub-tab. A group name must therefore
        // belong to one sub-tab, or its later entries would join the box made for the first.
        std::map<QString, QGridLayout*> grupos;
        for (const staff::Permissao& p : staff::Permissoes()) {
            // An entry without a sub-tab gets no control. Looking up its column in Permissao gives
            // null, which is why the users of the map test the pointer first.
            if (p.subAba.isEmpty()) continue;
            QGridLayout* g = grades[p.subAba];
            QWidget* pai = g->parentWidget();
            if (!p.grupo.isEmpty()) {
                auto& gg = grupos[p.grupo];
                if (!gg) {
                    auto* caixa = new ui::GroupBox(p.grupo, pai);
                    // The object name is the group name with its blanks taken out: "Forma de
                    // Entrada" gives gb_FormadeEntrada, the name regrasPermissoes searches for. A
                    // change to a group's caption changes this name as well.
                    caixa->setObjectName(u"gb_"_s + QString(p.grupo).remove(u' '));
                    gg = new QGridLayout(caixa);
                    g->addWidget(caixa, linhas[p.subAba]++, 0);
                }
                g = gg;
                pai = g->parentWidget();
            }
            QWidget* w = nullptr;
            if (p.tipo == staff::TipoPermissao::Marca) {
                auto* c = new ui::DBCheckBox(p.rotulo, pai);
                // The first value of the entry is the checked one and the second the unchecked
                // one; their order in the catalogue matters.
                c->ValueChecked = p.valores.value(0);
                c->ValueUnchecked = p.valores.value(1);
                c->SetDataSource(ds);
                c->SetDataField(p.coluna);
                c->OnClick = [this](QObject*) { regrasPermissoes(); };
                w = c;
            } else {
                auto* r = new ui::DBRadioGroup(p.rotulo, pai);
                r->SetItems(p.itens);
                r->Values = p.valores;
                // Options stand side by side up to four columns: two options give two columns, six
                // give four and wrap to a second line.
                r->SetColumns(std::min<int>(int(p.itens.size()), 4));
                r->SetDataSource(ds);
                r->SetDataField(p.coluna);
                w = r;
            }
            // The column name doubles as the object name, and the handler of the master boxes
            // compares it to learn which box was clicked.
            w->setObjectName(p.coluna);
            // Inside a group box the control goes below the rows the box already has; directly on
            // a sub-tab it takes the next number of the shared counter.
            const int linha = g == grades[p.subAba] ? linhas[p.subAba]++ : g->rowCount();
            g->addWidget(w, linha, 0);
            Permissao[p.coluna] = w;
        }
        // The stretch goes to a row past the last one in use, so spare height collects at the
        // bottom and the controls stay together at the top.
        for (auto& [s, g] : grades) g->setRowStretch(g->rowCount(), 1);
        // This box is bound to no column. abre ticks it when APROVACAO_ORCAMENTO holds something
        // other than blank or N, and antesDeGravar hands its state to the validation.
        CB_PagamentoOrcamento = new ui::CheckBox(u"Pagamento Orçamento"_s, grades[u"Outros"_s]->parentWidget());
        CB_PagamentoOrcamento->setObjectName(u"CB_PagamentoOrcamento"_s);
        grades[u"Outros"_s]->addWidget(CB_PagamentoOrcamento, 0, 1);
        CB_PagamentoOrcamento->OnClick = [this](QObject*) {
            if (!qryFuncionario.Active()) return;
            // A bound box would start the edit by itself; this one has to do it, or the change
            // would leave the row unmodified as far as the form can tell.
            if (!Editando(qryFuncionario)) qryFuncionario.Edit();
            regrasPermissoes();
            AtualizaGrava();
        };
        // These boxes have others that depend on them. The handler set here replaces the plain one
        // given in the loop above, so it has to end with regrasPermissoes itself.
        for (const char* c : {"APROVACAO_PAGAMENTO", "LIBERAR_BLOQUEIOS", "PERMITE_VISUALIZAR_COMISSAO", "PERMITE_EXCLUIR_DISTRIB_FIN",
                              "PESO_MANUAL", "PERMITE_ALTERAR_LOTE_IMP_EQTA", "AJUSTAR_LIMITE_CLIENTE", "PERMITE_LIBERAR_PRECO_VENDA",
                              "PERMITE_PESAGEM_DESOSSA_MANUAL"})
            if (auto* cb = qobject_cast<ui::DBCheckBox*>(Permissao[QString::fromUtf8(c)]))
                cb->OnClick = [this, cb](QObject*) {
                    // A master box unchecked clears what hangs on it.
                    const QString mestre = cb->objectName();
                    // Writes only while the row is in edit, since assigning a field in browse
                    // state is not allowed. The dependent is cleared in the data and not just
                    // disabled, so a right that can no longer be seen is not saved.
                    auto zera = [&](const char* dependente) {
                        if (Editando(qryFuncionario)) qryFuncionario.FieldByName(QString::fromUtf8(dependente)).SetAsInteger(0);
                    };
                    if (mestre == u"PERMITE_EXCLUIR_DISTRIB_FIN"_s) zera("ALTERAR_DISTRIBUICAO");
                    if (mestre == u"PESO_MANUAL"_s) zera("OBRIGA_NUMERO_CAIXA_RECEPCAO");
                    if (mestre == u"PERMITE_ALTERAR_LOTE_IMP_EQTA"_s && !cb->Checked()) zera("SOLICITA_SENHA_ALTERA_LOTE");
                    if (mestre == u"AJUSTAR_LIMITE_CLIENTE"_s && !cb->Checked()) zera("PERM_AJUSTAR_LIMITE_CONGELADO");
                    if (mestre == u"PERMITE_LIBERAR_PRECO_VENDA"_s && !cb->Checked()) zera("PERMITE_PREC_FORA_FX_LIBERACAO");
                    if (mestre == u"PERMITE_VISUALIZAR_COMISSAO"_s && !cb->Checked() && Editando(qryFuncionario))
                        Campo(qryFuncionario, "MODO_ALTERACAO_COMISSAO").SetAsInteger(2);
                    if (Editando(qryFuncionario)) {
                        // Turning on payment approval while its mode is N moves the mode to V, and
                        // turning on the release of blocks moves N to C in the same way. A mode
                        // that is already something else is kept, so ticking a box again does not
                        // overwrite an earlier choice.
                        if (mestre == u"APROVACAO_PAGAMENTO"_s && cb->Checked() &&
                            Campo(qryFuncionario, "APROVACAO_MODO").AsString() == u"N"_s)
                            Campo(qryFuncionario, "APROVACAO_MODO").SetAsString(u"V"_s);
                        if (mestre == u"LIBERAR_BLOQUEIOS"_s && cb->Checked() &&
                            Campo(qryFuncionario, "LIBERACAO_MODO").AsString() == u"N"_s)
                            Campo(qryFuncionario, "LIBERACAO_MODO").SetAsString(u"C"_s);
                    }
                    regrasPermissoes();
                };
    }

    manutencao_ = std::make_unique<LinhasCampos>(
        PainelDaPagina(TS_Manutencao), ds,
        std::initializer_list<CampoTela>{
            {.rotulo = u"Custo da Hora Normal"_s, .campo = u"CUSTO_HORA_NORMAL"_s, .tipo = T::Valor, .nome = u"edtHoraNormal"_s, .largura = 110},
            {.rotulo = u"Custo da Hora Extra"_s, .campo = u"CUSTO_HORA_EXTRA"_s, .tipo = T::Valor, .nome = u"edtHoraExtra"_s, .largura = 110},
            {.rotulo = u"Custo da Hora Terceiro"_s, .campo = u"CUSTO_HORA_TERCEIRO"_s, .tipo = T::Valor, .nome = u"edtHoraTerceiro"_s,
             .largura = 110},
        });

    montaFolha();
    montaImagens();

    // Runs on each change of tab and refreshes what that tab shows. Without an open row there is
    // nothing to refresh, so it leaves first.
    PageControl1->OnChange = [this](QObject*) {
        if (!qryFuncionario.Active()) return;
        reabreParametroFolha();
        if (PageControl1->ActivePage() == TS_Permissoes) {
            // The permissions tab starts at its first sub-tab each time it is entered.
            PageControl2->setCurrentIndex(0);
            // A hidden commission mode is "Ambos".
            if (Editando(qryFuncionario) && Campo(qryFuncionario, "PERMITE_VISUALIZAR_COMISSAO").AsString() != u"1"_s &&
                Campo(qryFuncionario, "MODO_ALTERACAO_COMISSAO").AsInteger() != 2)
                Campo(qryFuncionario, "MODO_ALTERACAO_COMISSAO").SetAsInteger(2);
            regrasPermissoes();
        } else if (PageControl1->ActivePage() == TS_Folha) {
            folhaSelecionada();
        } else if (PageControl1->ActivePage() == TS_Documentos) {
            CarregaFoto();
        }
        // Comes last because the refresh above can enable controls again, as regrasPermissoes does
        // for the dependent boxes. For an inactive partner the lock has to be put back after it.
        if (!Hub().Ativa()) {
            HabilitaControles(Client(), false);
            GridObjCusto->setEnabled(false);
        }
    };
    resize(980, 640);
}

// Closes the side queries before the members are destroyed, while the data sources and grids
// attached to them still exist.
TF_Entidade2_Funcionario::~TF_Entidade2_Funcionario()
{
    qryFuncObjCusto.Close();
    qryFuncSubordinado.Close();
    qryFuncEmpresa.Close();
    // Clears the global only if it still points to this instance, so destroying an older form does
    // not wipe the pointer to a newer one.
    if (F_Entidade2_Funcionario == this) F_Entidade2_Funcionario = nullptr;
}

// Translates a column name into the control that edits it, so that a failed check can move the
// focus there. Columns not in the table give null, and the caller then leaves the focus where it
// is. A new check that should move the focus needs an entry here.
QWidget* TF_Entidade2_Funcionario::controle(const QString& campo) const
{
    static const std::map<QString, QString> nomes = {
        {u"CODIGO_EMPRESA"_s, u"edtEmpresa"_s}, {u"REFERENCIA_NUMERICA"_s, u"edtReferencia"_s}, {u"NUMERO_CONTA"_s, u"edtConta"_s},
        {u"USERNAME"_s, u"edtUsername"_s}, {u"CNH"_s, u"edtCNH"_s}, {u"NUMERO_PIS"_s, u"edtPis"_s},
        {u"ID_SEGURADORA"_s, u"edtSeguradora"_s}};
    if (campo == u"CODIGO_RE"_s) return findChild<QWidget*>(u"edtCodigoRe"_s);
    const auto i = nomes.find(campo);
    // On whichever tab it stands.
    return i == nomes.end() ? nullptr : findChild<QWidget*>(i->second);
}

// Opens a stored employment; 0 for the registration code or for the company means any. SEM_LINHA
// is set back explicitly because AbreNovo leaves it at 1 and the value stays with the query
// between calls.
void TF_Entidade2_Funcionario::AbreQuery(qint64 idEntidade, qint64 codigoRe, qint64 codigoEmpresa)
{
    qryFuncionario.ParamByName(u"SEM_LINHA"_s).SetAsInteger(0);
    abre(idEntidade, codigoRe, codigoEmpresa);
}

// Opens the form with no row even if the partner already has employments, which is how a second
// employment is started. The flag stays at 1, so the re-read in FormShow comes back empty too.
void TF_Entidade2_Funcionario::AbreNovo(qint64 idEntidade)
{
    qryFuncionario.ParamByName(u"SEM_LINHA"_s).SetAsInteger(1);
    abre(idEntidade, 0, 0);
}

// Reads the main row and brings everything that depends on it in line: side lists, dependents,
// dismissals and the descriptions beside coded fields. It starts neither an edit nor an insert;
// that is left to the caller.
void TF_Entidade2_Funcionario::abre(qint64 idEntidade, qint64 codigoRe, qint64 codigoEmpresa)
{
    qryFuncionario.Close();
    qryFuncionario.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(idEntidade);
    qryFuncionario.ParamByName(u"CODIGO_RE"_s).SetAsInteger(codigoRe);
    qryFuncionario.ParamByName(u"CODIGO_EMPRESA"_s).SetAsInteger(codigoEmpresa);
    qryFuncionario.Open();
    // With no employment the side lists are opened for -1. Companies and subordinates come out
    // empty, while the cost objects are still listed, all unticked, because of their left join.
    const QVariant codigo = qryFuncionario.IsEmpty() ? QVariant(-1) : Valor(qryFuncionario, "CODIGO_FUNCIONARIO");
    for (db::Query* q : {&qryFuncEmpresa, &qryFuncSubordinado, &qryFuncObjCusto}) {
        q->Close();
        q->ParamByName(u"CODIGO_FUNCIONARIO"_s).SetValue(codigo);
        q->Open();
    }
    // The box has no data binding, so it must be set again on each read or it would keep the state
    // of the previous employee.
    CB_PagamentoOrcamento->SetChecked(!qryFuncionario.IsEmpty() && !Vazio(Valor(qryFuncionario, "APROVACAO_ORCAMENTO")) &&
                                      Valor(qryFuncionario, "APROVACAO_ORCAMENTO").toString() != u"N"_s);
    reabreDependentes();
    reabreDemissoes();
    // Coded fields are asked to refresh themselves; codificado gives null for the plain ones,
    // which are skipped. The maintenance fields are not in the list because none of them is coded.
    for (LinhasCampos* l : {geral_.get(), documentos_.get(), identificacao_.get(), admissao_.get()})
        for (QWidget* w : l->ordem())
            if (auto* c = l->codificado(w->objectName())) c->Atualiza();
}

// Brings caption, option texts and locks in line with the row just read. A new row has no employee
// code yet, so the caption uses the partner's code and name instead.
void TF_Entidade2_Funcionario::AtualizaParametros()
{
    PageControl1->setCurrentIndex(0);
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    const bool nova = qryFuncionario.IsEmpty() || qryFuncionario.State() == db::DataSetState::Insert;
    SetCaption(nova ? u"Funcionário: %1 - %2"_s.arg(e.CodigoEntidade).arg(e.Nome)
                    : u"Funcionário: %1 - %2"_s.arg(Valor(qryFuncionario, "CODIGO_FUNCIONARIO").toString(),
                                                     Valor(qryFuncionario, "NOME").toString()));
    // The options for order approval depend on the line of business of the current company: AGRI
    // has its own texts, and the others get those of the catalogue. They are set on each call
    // because the company may differ from the last time.
    if (auto* r = qobject_cast<ui::DBRadioGroup*>(Permissao[u"APROVACAO_PEDIDO"_s]))
        r->SetItems(RamoAtividadeEmpresa(EmpresaAtual().toDouble()) == u"AGRI"_s ? staff::ItensAprovacaoPedidoAgri()
                                                                                 : staff::PermissaoPorColuna(u"APROVACAO_PEDIDO"_s)->itens);
    // A dismissal date locks the tabs and leaves two ways on: readmitting the employee or leaving
    // the form. The buttons are set after AtualizaComponente so that its general switch does not
    // override them.
    const bool demitido = !qryFuncionario.IsEmpty() && !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"));
    AtualizaComponente(!demitido);
    B_Readmitir->setEnabled(demitido);
    if (demitido) B_Sair->setEnabled(true);
    AtualizaGrava();
}

// Saving stays off for a past employment and for a dismissed one, whatever the base would decide.
// Code that changes the row calls this method and does not set the button itself.
void TF_Entidade2_Funcionario::AtualizaGrava()
{
    const bool demitido = qryFuncionario.Active() && !qryFuncionario.IsEmpty() && !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"));
    if (MostraAnterior() || demitido) B_Grava->setEnabled(false);
    else TF_Entidade2_Papel::AtualizaGrava();
}

// Enables or disables the tab contents as a whole and then corrects the exceptions, so the order
// counts. The inner page controls are turned back on because a disabled one would not let the user
// change sub-tabs.
void TF_Entidade2_Funcionario::AtualizaComponente(bool ativa)
{
    HabilitaControles(PageControl1, ativa);
    GridObjCusto->SetReadOnly(!ativa);
    // The history stays browsable on a past employment.
    for (QWidget* w : std::initializer_list<QWidget*>{GridDemissoes, GridDependentes, GridArquivos, PageControl2, PageControl3})
        w->setEnabled(true);
    // Details can be shown only when the dismissal history has a row to show them for.
    B_ExibirDetalhes->setEnabled(Q_RegistroDemissoes.Active() && !Q_RegistroDemissoes.IsEmpty());
    // The general enabling above may have unlocked the user name, so it is closed again for those
    // who are not administrators.
    if (!administrador_)
        if (auto* u = geral_->get<ui::DBEdit>("edtUsername")) u->SetReadOnly(true);
}

void TF_Entidade2_Funcionario::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    // The form reads its own row (the base started none).
    qryFuncionario.Cancel();
    // The partner comes from the hub, while the registration code and company are read back from
    // the parameters AbreQuery or AbreNovo left on the query. The caller must therefore open the
    // form's query before showing it.
    abre(Campo(Hub().qryEntidade, "ID_ENTIDADE").AsInteger(), qryFuncionario.ParamByName(u"CODIGO_RE"_s).Value().toLongLong(),
         qryFuncionario.ParamByName(u"CODIGO_EMPRESA"_s).Value().toLongLong());
    PageControl1->SetTabVisible(TS_Permissoes, administrador_);
    PageControl1->SetTabVisible(TS_Folha, ParametroSistema(u"UTILIZA_FOLHA_PAGAMENTO"_s).toInt() == 1);
    B_Retornar->setVisible(false);
    AtualizaParametros();
    auto* empresa = geral_->codificado(u"edtEmpresa"_s);
    // The company can be chosen while there is no stored row and is fixed afterwards; the search
    // button follows the field.
    const bool nova = qryFuncionario.IsEmpty();
    Habilita(empresa->Edit, nova);
    Habilita(empresa->Botao, nova);
    // An existing employment without a dismissal date goes straight into edit. A dismissed one
    // stays in browse, so there is nothing to save or discard when the form closes.
    if (!nova && Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) qryFuncionario.Edit();
    regrasPermissoes();
    atualizaLegendaRomaneioIntegrado();
    // For an inactive partner everything is locked after the steps above have enabled their
    // controls, and the exit button is then turned back on so the form can be left.
    if (!Hub().Ativa()) {
        HabilitaControles(Client(), false);
        GridObjCusto->setEnabled(false);
        B_Sair->setEnabled(true);
    }
    AtualizaGrava();
}

// Hands the post to GravaLinhaFuncionario with two callbacks: one links the role to the partner,
// the other tells whether an error is a constraint the form has a message for in
// MensagensRestricao.
bool TF_Entidade2_Funcionario::Grava()
{
    return staff::GravaLinhaFuncionario(qryFuncionario, [this] { return VinculaPapelEntidade(); },
                                        [this](const platform::Error& e) { return !db::ConstraintMessage(e, MensagensRestricao).isEmpty(); });
}

void TF_Entidade2_Funcionario::B_GravaClick(QObject*)
{
    // A save that fails returns here, before the company is locked and before mrOk is set, so the
    // user can correct the data and try again.
    if (!GravaForma(*this)) return;
    auto* empresa = geral_->codificado(u"edtEmpresa"_s);
    Habilita(empresa->Edit, false);
    Habilita(empresa->Botao, false);
    SetModalResult(ui::mrOk);
}

void TF_Entidade2_Funcionario::FormCloseQuery(bool& canClose)
{
    // A past employment closes without asking.
    if (MostraAnterior()) {
        qryFuncionario.Cancel();
        return;
    }
    // A dismissed row closes without asking.
    if (qryFuncionario.Active() && !qryFuncionario.IsEmpty() && !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) {
        qryFuncionario.Cancel();
        return;
    }
    TF_Entidade2_Papel::FormCloseQuery(canClose);
}

void TF_Entidade2_Funcionario::FormClose(ui::CloseAction& action)
{
    TF_Entidade2_Papel::FormClose(action);
    // Deletes the files listed in copias_ and then empties the list, so closing the form a second
    // time does not try them again.
    for (const QString& c : copias_) QFile::remove(c);
    copias_.clear();
    PageControl1->setCurrentIndex(0);
    // The per-company list shows what was saved.
    if (F_Entidade2_Detalhe_Funcionario_Empresa && F_Entidade2_Detalhe_Funcionario_Empresa->isVisible())
        F_Entidade2_Detalhe_Funcionario_Empresa->Reabre();
}

// Fills a fresh row as soon as the dataset enters insert, whichever action started it. The general
// defaults come first and the partner's name after them, so the name from the hub is the one that
// stays.
void TF_Entidade2_Funcionario::novaLinha()
{
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    staff::PadroesFuncionario(qryFuncionario, e.ID);
    Campo(qryFuncionario, "NOME").SetAsString(e.Nome);
    SetCaption(u"Funcionário: %1 - %2"_s.arg(e.CodigoEntidade).arg(e.Nome));
}

void TF_Entidade2_Funcionario::antesDeGravar()
{
    // Collects what the validation cannot read from the row itself: which tabs are visible, the
    // hub's address, the admission date found on entry and the state of the unbound budget box.
    staff::ContextoGravacao c;
    // The driver rule holds where the payroll tab is shown.
    c.folhaVisivel = PageControl1->TabVisible(TS_Folha);
    // The partner's address as the hub holds it (a new row shows none of it).
    c.enderecoPreenchido = !Vazio(Valor(Hub().qryEntidade, "ENDERECO"));
    c.admissaoAoEntrar = admissaoAoEntrar_;
    c.pagamentoOrcamento = CB_PagamentoOrcamento->Checked();
    // Lets the validation move the focus by column name without knowing the form; FocusControl is
    // given the control so that one on another tab can be reached.
    c.foco = [this](const QString& campo) {
        if (QWidget* w = controle(campo)) PageControl1->FocusControl(w);
    };
    // A user name changed by someone who is not an administrator is put back to the stored value
    // without a message. This comes before the validation, which then checks the value that will
    // be written.
    if (!Vazio(Valor(qryFuncionario, "USERNAME")) && !administrador_ &&
        Valor(qryFuncionario, "USERNAME") != Campo(qryFuncionario, "USERNAME").OldValue())
        Campo(qryFuncionario, "USERNAME").SetValue(Campo(qryFuncionario, "USERNAME").OldValue());
    staff::ValidaFuncionario(qryFuncionario, c);
}

// Follows up a company code that was found. With payroll in use, the FPAS data is taken from the
// new company. In numbering mode R the registration code counts per company: on a row stored with
// company 3, entering 3 again keeps the code, while entering 5 takes the next code of company 5. A
// row being inserted counts as changed in either case.
void TF_Entidade2_Funcionario::empresaSaiu()
{
    if (!Editando(qryFuncionario)) return;
    if (ParametroSistema(u"UTILIZA_FOLHA_PAGAMENTO"_s).toInt() == 1) fpasDaEmpresa(true);
    const bool trocou = qryFuncionario.State() == db::DataSetState::Insert ||
                        Valor(qryFuncionario, "CODIGO_EMPRESA") != Campo(qryFuncionario, "CODIGO_EMPRESA").OldValue();
    if (trocou && staff::ModoCodigoRe() == u"R"_s)
        Campo(qryFuncionario, "CODIGO_RE").SetAsInteger(staff::ProximoCodigoRe(Campo(qryFuncionario, "CODIGO_EMPRESA").AsInteger()));
}

// Checks the user name against the database roles and then against the other employees. Both
// refusals show a message, return the focus and throw Abort, so the rest of the exit does not run.
// A blank name is accepted without a check.
void TF_Entidade2_Funcionario::usuarioSaiu()
{
    const QString nome = Valor(qryFuncionario, "USERNAME").toString().trimmed();
    if (nome.isEmpty() || !Editando(qryFuncionario)) return;
    auto* edit = geral_->get<ui::DBEdit>("edtUsername");
    const QString servidor = staff::UsuarioBancoRegistrado(nome);
    if (servidor.isEmpty()) {
        ui::Dialogs::MessageDlg(u"Este usuário não está criado no banco de dados, verifique!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        edit->setFocus();
        throw platform::Abort();
    }
    if (staff::UsuarioDeOutroFuncionario(servidor, Campo(qryFuncionario, "ID_ENTIDADE").AsInteger()) != 0) {
        ui::Dialogs::MessageDlg(u"Este usuário já está vinculado a outro funcionário!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        edit->setFocus();
        throw platform::Abort();
    }
    // The spelling known to the server wins: if "CLERK" was typed and the lookup returns "clerk",
    // the field is changed to "clerk", so later comparisons use the registered form.
    if (servidor != nome) Campo(qryFuncionario, "USERNAME").SetAsString(servidor);
}

// The check is made by a database function whose result 0 means an invalid number; a blank field
// is accepted. An invalid one gives a message and returns the focus, but nothing is thrown and the
// typed value stays in the field.
void TF_Entidade2_Funcionario::pisSaiu()
{
    const QString pis = Valor(qryFuncionario, "NUMERO_PIS").toString().trimmed();
    if (pis.isEmpty()) return;
    db::Query q;
    q.SQL().Add(u"SELECT KORVA.VALIDA_PIS(:PIS) RESULT FROM DUAL"_s);
    q.ParamByName(u"PIS"_s).SetAsString(pis);
    q.Open();
    if (q.Fields(0).AsInteger() == 0) {
        ui::Dialogs::MessageDlg(u"Número do PIS/PASEP Inválido!"_s, ui::MsgDlgType::Error, ui::mbOK);
        documentos_->controle(u"edtPis"_s)->setFocus();
    }
}

void TF_Entidade2_Funcionario::GeraReferencia()
{
    // The number goes into the field and reaches the table with the next save, so it can be used
    // only on a row in insert or edit.
    if (!Editando(qryFuncionario)) return;
    Campo(qryFuncionario, "REFERENCIA_NUMERICA").SetAsInteger(staff::ProximaReferenciaNumerica());
    if (QWidget* w = geral_->controle(u"edtReferencia"_s)) w->setFocus();
}

// The romaneio box names the router the company exports to.
void TF_Entidade2_Funcionario::atualizaLegendaRomaneioIntegrado()
{
    // The suffix depends on the export layout of the current company: 1 adds " no Roteirizador",
    // while null, 0 or an unlisted number adds nothing. A company without a parameter row keeps
    // the caption from the catalogue.
    db::Query q;
    q.SQL().Add(kTag + u" SELECT 'Permite alterar Romaneio já Integrado' || CASE COALESCE(LAYOUT_EXPORTACAO_DADOS, 0)"
                       " WHEN 1 THEN ' no Roteirizador' WHEN 2 THEN ' no Roteirizador Visilog' WHEN 3 THEN ' no Pathfind' ELSE '' END"
                       " LEGENDA FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"_s);
    q.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(EmpresaAtual());
    q.Open();
    if (q.IsEmpty()) return;
    if (auto* c = qobject_cast<QCheckBox*>(Permissao[u"PERMITE_ALTERAR_ROM_INTEGRADO"_s])) c->setText(q.Fields(0).AsString());
}

// Works out from the current values which dependent controls are shown or enabled. It changes no
// data, so it can be called after any click, tab change or read. Mode choices are hidden when
// their right is off, while dependent boxes stay visible and are disabled.
void TF_Entidade2_Funcionario::regrasPermissoes()
{
    if (!qryFuncionario.Active()) return;
    // A right counts as given when its field reads exactly "1"; with no row, all count as not
    // given.
    auto marcado = [&](const char* c) { return !qryFuncionario.IsEmpty() && qryFuncionario.FieldByName(QString::fromUtf8(c)).AsString() == u"1"_s; };
    auto mostra = [&](const char* c, bool sim) {
        if (QWidget* w = Permissao[QString::fromUtf8(c)]) w->setVisible(sim);
    };
    auto habilita = [&](const char* c, bool sim) {
        if (QWidget* w = Permissao[QString::fromUtf8(c)]) w->setEnabled(sim);
    };
    mostra("APROVACAO_MODO", marcado("APROVACAO_PAGAMENTO"));
    mostra("LIBERACAO_MODO", marcado("LIBERAR_BLOQUEIOS"));
    mostra("APROVACAO_ORCAMENTO", CB_PagamentoOrcamento->Checked());
    mostra("MODO_ALTERACAO_COMISSAO", marcado("PERMITE_VISUALIZAR_COMISSAO"));
    habilita("ALTERAR_DISTRIBUICAO", marcado("PERMITE_EXCLUIR_DISTRIB_FIN"));
    habilita("OBRIGA_NUMERO_CAIXA_RECEPCAO", marcado("PESO_MANUAL"));
    habilita("SOLICITA_SENHA_ALTERA_LOTE", marcado("PERMITE_ALTERAR_LOTE_IMP_EQTA"));
    habilita("PERM_AJUSTAR_LIMITE_CONGELADO", marcado("AJUSTAR_LIMITE_CLIENTE"));
    habilita("PERMITE_PREC_FORA_FX_LIBERACAO", marcado("PERMITE_LIBERAR_PRECO_VENDA"));
    mostra("PESAGEM_DESOSSA_LEITOR", marcado("PERMITE_PESAGEM_DESOSSA_MANUAL"));
    mostra("PESAGEM_DESOSSA_MANUAL", marcado("PERMITE_PESAGEM_DESOSSA_MANUAL"));
    // The group box is not in the Permissao map, so it is searched for by the object name built in
    // the constructor. Hiding just the controls inside would leave an empty frame.
    if (QWidget* g = findChild<QWidget*>(u"gb_FormadeEntrada"_s)) g->setVisible(marcado("PERMITE_PESAGEM_DESOSSA_MANUAL"));
}

// ---- cost objects --------------------------------------------------------------------

// The form works on its row in edit.
bool TF_Entidade2_Funcionario::GravaAntes() { return GravaLinhaAntes(*this, qryFuncionario); }

// Stores one tick. The main row is saved first because a link needs the employee's code, which a
// new row does not have before that; if the save does not go through, nothing is written. The code
// is read after the save for the same reason.
void TF_Entidade2_Funcionario::marcaObjeto(int valor)
{
    if (!GravaAntes()) return;
    const QVariant funcionario = Valor(qryFuncionario, "CODIGO_FUNCIONARIO");
    const QVariant objeto = Valor(qryFuncObjCusto, "CODIGO_OBJETO_CUSTO");
    // ON CONFLICT DO NOTHING turns a tick that is already stored into no change instead of an
    // error. The delete is just as harmless to repeat, since it simply finds no row.
    if (valor == 1)
        executa(kTag + u" INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (SEQUENCIAL_OBJETO_FUNCIONARIO, CODIGO_OBJETO_CUSTO,"
                       " CODIGO_FUNCIONARIO) VALUES (nextval('korva_ger.sq_objeto_funcionario'), :1, :2)"
                       " ON CONFLICT DO NOTHING"_s,
                {objeto, funcionario});
    else
        executa(kTag + u" DELETE FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_OBJETO_CUSTO = :1 AND CODIGO_FUNCIONARIO = :2"_s,
                {objeto, funcionario});
    confirma();
}

namespace {
// Sets, clears or flips every cost object of the list in one statement; the
// grid shows the stored state afterwards.
void marcaTodos(TF_Entidade2_Funcionario& f, const QString& acao)
{
    if (!f.GravaAntes()) return;
    const QVariant funcionario = Valor(f.qryFuncionario, "CODIGO_FUNCIONARIO");
    // The three actions are limited to active cost objects, the same ones the grid lists. A link
    // to an inactive object is neither added nor removed, so it is still there if the object
    // becomes active again.
    const QString ativos = u"SELECT O.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1"_s;
    // NOT EXISTS skips objects already linked, so their rows and sequence numbers stay as they
    // are. %1 is the place for the list of active objects, while :1 is the employee and is bound
    // later.
    const QString insere = u"INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (SEQUENCIAL_OBJETO_FUNCIONARIO, CODIGO_OBJETO_CUSTO,"
                           " CODIGO_FUNCIONARIO) SELECT nextval('korva_ger.sq_objeto_funcionario'), A.CODIGO_OBJETO_CUSTO, :1"
                           " FROM (%1) A WHERE NOT EXISTS (SELECT 1 FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO X"
                           " WHERE X.CODIGO_OBJETO_CUSTO = A.CODIGO_OBJETO_CUSTO AND X.CODIGO_FUNCIONARIO = :1)"_s;
    // Any action other than the two named here flips the selection. That statement first notes the
    // linked objects in ANTES, and PostgreSQL runs its parts against the same snapshot, so the
    // insert does not see the delete. With 10, 11 and 12 active and 10 and 12 linked, it deletes
    // 10 and 12 and inserts 11. Split in two statements, the second would read the result of the
    // first.
    if (acao == u"marca"_s)
        executa(kTag + u" "_s + insere.arg(ativos), {funcionario});
    else if (acao == u"desmarca"_s)
        executa(kTag + u" DELETE FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1"
                       " AND CODIGO_OBJETO_CUSTO IN (%1)"_s.arg(ativos),
                {funcionario});
    else
        executa(kTag + u" WITH ANTES AS (SELECT CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1"
                       "   AND CODIGO_OBJETO_CUSTO IN (%1)),"
                       " SAI AS (DELETE FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1"
                       "   AND CODIGO_OBJETO_CUSTO IN (SELECT CODIGO_OBJETO_CUSTO FROM ANTES))"
                       " INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (SEQUENCIAL_OBJETO_FUNCIONARIO, CODIGO_OBJETO_CUSTO,"
                       " CODIGO_FUNCIONARIO) SELECT nextval('korva_ger.sq_objeto_funcionario'), O.CODIGO_OBJETO_CUSTO, :1"
                       " FROM (%1) O WHERE O.CODIGO_OBJETO_CUSTO NOT IN (SELECT CODIGO_OBJETO_CUSTO FROM ANTES)"_s.arg(ativos),
                {funcionario});
    confirma();
    // The current object is noted before the list is closed, so that the cursor can return to it
    // after the re-read.
    const QVariant atual = Valor(f.qryFuncObjCusto, "CODIGO_OBJETO_CUSTO");
    f.qryFuncObjCusto.Close();
    // The parameter may still hold the -1 bound by abre when the employee was new; the save above
    // has given the row its code, so it is bound again.
    f.qryFuncObjCusto.ParamByName(u"CODIGO_FUNCIONARIO"_s).SetValue(funcionario);
    f.qryFuncObjCusto.Open();
    if (!atual.isNull()) f.qryFuncObjCusto.Locate(u"CODIGO_OBJETO_CUSTO"_s, atual);
}
} // namespace

void TF_Entidade2_Funcionario::SelecionarTodos() { marcaTodos(*this, u"marca"_s); }
void TF_Entidade2_Funcionario::DesmarcarTodos() { marcaTodos(*this, u"desmarca"_s); }
void TF_Entidade2_Funcionario::InverterSelecao() { marcaTodos(*this, u"inverte"_s); }

// ---- companies and subordinates ---------------------------------------------------------

namespace {
// Re-reads a side list for the employee and places the cursor on the row with the given sequence
// number. When that row is not found, as with the -1 passed after a deletion, the cursor goes to
// the last one.
void reabre(db::Query& q, const QVariant& funcionario, const char* chave, qint64 seq)
{
    q.Close();
    q.ParamByName(u"CODIGO_FUNCIONARIO"_s).SetValue(funcionario);
    q.Open();
    if (!q.Locate(QString::fromUtf8(chave), seq)) q.Last();
}
} // namespace

// What a dialog wrote is committed at once, like every post of the staff row.
void TF_Entidade2_Funcionario::AtualizaGridEmpresa(qint64 seq)
{
    confirma();
    reabre(qryFuncEmpresa, Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), "SEQUENCIAL_FUNCIONARIO_EMPRESA", seq);
}
void TF_Entidade2_Funcionario::AtualizaGridSubordinados(qint64 seq)
{
    confirma();
    reabre(qryFuncSubordinado, Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), "SEQUENCIAL_SUBORDINADO", seq);
}

void TF_Entidade2_Funcionario::adicionaEmpresa()
{
    // The grid's Ins menu entry is tied to this button too, so the handler checks for itself that
    // the button is enabled.
    if (!B_AdicionaEmpresa->isEnabled()) return;
    // With no row yet an insert is started, which lets novaLinha fill the defaults; the company
    // test below then has a row to look at. The company is required before the save, so the user
    // is sent to that field and not to a failed post.
    if (qryFuncionario.IsEmpty() && !Editando(qryFuncionario)) qryFuncionario.Insert();
    if (Vazio(Valor(qryFuncionario, "CODIGO_EMPRESA"))) {
        ui::Dialogs::MessageBox(u"Preencha o campo código da empresa."_s, u"Campo não preenchido!"_s, ui::MB_OK | ui::MB_ICONWARNING);
        PageControl1->setCurrentIndex(0);
        geral_->controle(u"edtEmpresa"_s)->setFocus();
        return;
    }
    // The dialog needs the employee code, so the main row is stored first and the code is read
    // after it.
    if (!GravaAntes()) return;
    AbreEmpresa(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger());
}

void TF_Entidade2_Funcionario::adicionaSubordinado()
{
    // The save comes before the dialog is created, so a refused save leaves nothing to free.
    if (!B_AdicionaSubordinado->isEnabled() || !GravaAntes()) return;
    auto* d = ui::Form::Create<TF_Entidade2_Funcionario_Subordinado>(this, *this);
    // Frees the dialog when the method is left, also if ShowModal throws.
    ui::FreeAtExit libera(d);
    d->PreparaDetalhe(Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger(), true);
    d->ShowModal();
}

void TF_Entidade2_Funcionario::excluiEmpresa()
{
    if (qryFuncEmpresa.IsEmpty()) return;
    partners::ExcluiEmpresa(qryFuncEmpresa, kTag);
    // The list is re-read whether or not the user went through with the deletion; -1 puts the
    // cursor on the last row.
    AtualizaGridEmpresa(-1);
}

void TF_Entidade2_Funcionario::excluiSubordinado()
{
    if (qryFuncSubordinado.IsEmpty()) return;
    // The delete uses the pair of employee and subordinate codes and not the sequence number, so
    // it removes whatever rows link the two. The commit is made by AtualizaGridSubordinados, which
    // runs even when the user declines.
    if (ConfirmaExclusaoLinha(Valor(qryFuncSubordinado, "NOME").toString()))
        executa(kTag + u" DELETE FROM KORVA_RH.FUNCIONARIO_SUBORDINADO WHERE CODIGO_FUNCIONARIO = :1 AND CODIGO_SUBORDINADO = :2"_s,
                {Valor(qryFuncSubordinado, "CODIGO_FUNCIONARIO"), Valor(qryFuncSubordinado, "CODIGO_SUBORDINADO")});
    AtualizaGridSubordinados(-1);
}

} // namespace korva::partners
