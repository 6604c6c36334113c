/*
 * Edits a partner's third-party staff row (TIPO 'TR' in KORVA_RH.FUNCIONARIO) with its references,
 * dependants, companies, pictures, photo and signature. The constructor declares the SQL, builds
 * the tabs and wires the handlers; FormShow opens the detail lists for the key given by codigo().
 * Posting the row runs antesDeGravar, which repeats the checks of passosGravacao until they also
 * hold under the numbering lock. Adding or changing a detail goes through GravaAntes first,
 * because details hang on the stored main row. The lists are reopened after a change, so the grids
 * show what the database holds.
 */
#include "partners/associates/Entidade2Terceiro.h"

#include "framework/Campos.h"
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PainelFotos.h"
#include "framework/Imagens.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/staff/RegrasFuncionario.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/docs/Documentos.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace staff = partners::staff;

// Set by the form's constructor and reset by its destructor when it still points at that form; the
// reference dialog below keeps its own pointer the same way.
TF_Entidade2_Terceiro* F_Entidade2_Terceiro = nullptr;
TF_Entidade2_Funcionario_Referencias* F_Entidade2_Funcionario_Referencias = nullptr;

namespace {

const QString kTag = u"/*PRG #4375*/"_s;

// Written by the insert and the update.
const QStringList kColunas = {
    u"CODIGO_EMPRESA"_s, u"NOME"_s, u"SITUACAO"_s, u"ID_ENTIDADE"_s, u"TIPO"_s, u"CODIGO_RE"_s, u"APROVACAO_MODO"_s,
    u"APROVACAO_ORCAMENTO"_s, u"MODO_ALTERACAO_COMISSAO"_s, u"MODO_EMISSAO_DOCUMENTO_EDOC"_s, u"CODIGO_BANCO"_s, u"ID_FPAS"_s,
    u"ID_NACIONALIDADE"_s, u"ID_GRAU_INSTRUCAO"_s, u"ID_ESTADO_CIVIL"_s, u"ID_TIPO_AVISO"_s, u"ID_VINCULO_EMPREGATICIO"_s,
    u"ID_NACIONALIDADE_PAI"_s, u"ID_NACIONALIDADE_MAE"_s, u"ID_TIPO_PAGAMENTO"_s, u"ID_COR_RACA"_s, u"ID_OCORRENCIA_SEFIP"_s,
    u"ID_CATEGORIA_TRABALHADOR"_s, u"ID_CAGED_DEMISSAO"_s, u"NUMERO_CARTEIRA_TRABALHO"_s, u"SERIE_CARTEIRA_TRABALHO"_s,
    u"DATA_EMISSAO_CARTEIRA"_s, u"UF_EMISSAO_CARTEIRA"_s, u"NOME_PAI"_s, u"NOME_MAE"_s, u"LOCAL_NASCIMENTO"_s, u"UF_NASCIMENTO"_s,
    u"NUMERO_CARTEIRA_RESERVISTA"_s, u"CATEGORIA_RESERVISTA"_s, u"TITULO_ELEITOR"_s, u"ZONA_TITULO_ELEITOR"_s,
    u"SECAO_TITULO_ELEITOR"_s, u"DATA_CHEGADA"_s, u"CASADO_BRASILEIRO"_s, u"NATURALIZADO"_s, u"NOME_CONJUGE"_s, u"NUMERO_PIS"_s,
    u"SEXO"_s, u"CONTA_FGTS"_s, u"CODIGO_AGENCIA"_s, u"CONTA_BANCARIA"_s, u"ORGAO_EMISSOR_RG"_s, u"DATA_EMISSAO_RG"_s,
    u"UF_EMISSAO_RG"_s, u"DEFICIENTE_FISICO"_s, u"TIPO_DEFICIENCIA"_s, u"CODIGO_BANCO_FGTS"_s, u"CODIGO_AGENCIA_FGTS"_s,
    u"DIGITO_AGENCIA"_s, u"DIGITO_CONTA_BANCARIA"_s, u"DIGITO_AGENCIA_FGTS"_s, u"DIGITO_CONTA_FGTS"_s, u"CNH"_s,
    u"DATA_VALIDADE_CNH"_s, u"GRUPO_SANGUINEO"_s, u"TIPO_CONTA"_s, u"REFERENCIA_NUMERICA"_s, u"CODIGO_FUNCAO"_s,
    u"CODIGO_SEGURO"_s, u"ID_SEGURADORA"_s, u"DATA_VIGENCIA_SEGURO"_s};
// Written by the insert only.
const QStringList kSoInsere = {u"TIPO_FUNCIONARIO"_s, u"CODIGO_ESTABELECIMENTO"_s, u"CODIGO_SECAO"_s, u"GERENTE_VENDAS"_s,
                               u"APONTAMENTO_BIS"_s, u"MOTIVO_DEMISSAO"_s, u"PERMITE_INF_QTDE_GANCHOS_ROMAN"_s,
                               u"PERMITE_INF_QTDE_PALLET_ROMAN"_s, u"PERMITE_REABRIR_REQ_PRODUTO"_s};
// Flags kept not null: an empty value is written as 0.
const QStringList kMarcas = {u"CASADO_BRASILEIRO"_s, u"NATURALIZADO"_s, u"DEFICIENTE_FISICO"_s, u"GERENTE_VENDAS"_s,
                             u"APONTAMENTO_BIS"_s, u"PERMITE_INF_QTDE_GANCHOS_ROMAN"_s, u"PERMITE_INF_QTDE_PALLET_ROMAN"_s,
                             u"PERMITE_REABRIR_REQ_PRODUTO"_s, u"MODO_ALTERACAO_COMISSAO"_s};

// Gives the SQL expression that writes a column. A flag in kMarcas falls back to 0, an approval
// mode to 'N', the document mode to 'I', and the rest is the bare parameter: NATURALIZADO becomes
// COALESCE(:NATURALIZADO, 0), while SEXO becomes :SEXO and may be stored as null.
QString valor(const QString& c)
{
    if (kMarcas.contains(c)) return u"COALESCE(:%1, 0)"_s.arg(c);
    if (c == u"APROVACAO_MODO"_s || c == u"APROVACAO_ORCAMENTO"_s || c == u"LIBERACAO_MODO"_s) return u"COALESCE(:%1, 'N')"_s.arg(c);
    if (c == u"MODO_EMISSAO_DOCUMENTO_EDOC"_s) return u"COALESCE(:%1, 'I')"_s.arg(c);
    return u":"_s + c;
}

// The birth date is the partner's; a new row's ALTERAR_FINANCEIRO_MATRICULA is 0.
QString valorLinha(const QString& c)
{
    // NASCIMENTO_ENTIDADE is the alias sqlTerceiro gives to the partner's own date, so the staff
    // row's copy is written anew from it by both the insert and the update.
    if (c == u"DATA_NASCIMENTO"_s) return u":NASCIMENTO_ENTIDADE"_s;
    // Matters for the insert alone, as the update's list does not contain this column and so
    // leaves the stored value untouched.
    if (c == u"ALTERAR_FINANCEIRO_MATRICULA"_s) return u"0"_s;
    return valor(c);
}

QString sqlInsere()
{
    // The insert writes the shared columns, the insert-only ones and four more, each passed
    // through valorLinha for its expression. A column missing from these lists is not saved, even
    // when it has a field on the screen.
    return SqlInserePapel(kTag, u"KORVA_RH.FUNCIONARIO"_s,
                          kColunas + kSoInsere +
                              QStringList{u"CODIGO_FUNCIONARIO"_s, u"LIBERACAO_MODO"_s, u"DATA_NASCIMENTO"_s, u"ALTERAR_FINANCEIRO_MATRICULA"_s},
                          valorLinha);
}

QString sqlAltera()
{
    // The columns of kSoInsere are left out, so a later save here does not overwrite, for example,
    // GERENTE_VENDAS or CODIGO_SECAO. ID_CAUSA_DEMISSAO appears in the update only.
    return SqlAlteraPapel(kTag, u"KORVA_RH.FUNCIONARIO"_s,
                          kColunas + QStringList{u"CODIGO_FUNCIONARIO"_s, u"ID_CAUSA_DEMISSAO"_s, u"LIBERACAO_MODO"_s, u"DATA_NASCIMENTO"_s},
                          u"CODIGO_FUNCIONARIO"_s, valorLinha);
}

QString sqlTerceiro()
{
    // F.* brings the stored ID_ keys and the joins bring the codes and descriptions the user sees.
    // The inner joins demand that the partner have the role with code 10 and an existing company;
    // the other joins are outer, so an unfilled look-up does not lose the row. A company or
    // CODIGO_RE parameter that is null or 0 filters nothing. Rows without a dismissal date come
    // first, then the latest dismissals: null, 2023, 2020.
    return kTag + u" SELECT F.*, E.CEP, E.ENDERECO, E.NUMERO, E.BAIRRO, E.CIDADE, E.E_MAIL, E.FONE, E.UF, E.RG_INSCRICAO,"
                  " E.CPF_CNPJ, E.DATA_NASCIMENTO NASCIMENTO_ENTIDADE, EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"
                  " FU.DESCRICAO DESCRICAO_FUNCAO,"
                  " N.CODIGO_NACIONALIDADE, N.DESCRICAO DESCRICAO_NACIONALIDADE,"
                  " NP.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_PAI, NP.DESCRICAO DESCRICAO_NACIONALIDADE_PAI,"
                  " NM.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_MAE, NM.DESCRICAO DESCRICAO_NACIONALIDADE_MAE,"
                  " CR.CODIGO_COR_RACA, CR.DESCRICAO DESCRICAO_COR_RACA, EC.CODIGO_ESTADO_CIVIL, EC.DESCRICAO DESCRICAO_ESTADO_CIVIL,"
                  " GI.CODIGO_GRAU_INSTRUCAO, GI.DESCRICAO DESCRICAO_GRAU_INSTRUCAO,"
                  " VE.CODIGO_VINCULO_EMPREGATICIO, VE.DESCRICAO DESCRICAO_VINCULO_EMPREGATICIO,"
                  " FP.CODIGO_FPAS, FP.DESCRICAO DESCRICAO_FPAS, FP.PERCENTUAL PERCENTUAL_FPAS,"
                  " OS.CODIGO_OCORRENCIA_SEFIP, OS.DESCRICAO DESCRICAO_OCORRENCIA_SEFIP,"
                  " TP.DESCRICAO DESCRICAO_TIPO_PAGAMENTO, CT.DESCRICAO DESCRICAO_CATEGORIA,"
                  " B.NOME NOME_BANCO, BF.NOME NOME_BANCO_FGTS, S.NOME NOME_SEGURADORA,"
                  " CD.CODIGO_CAGED || ' - ' || CD.DESCRICAO DESCRICAO_CAGEDD,"
                  " CDM.CODIGO_CAUSA_DEMISSAO || ' - ' || CDM.DESCRICAO CAUSA_DEMISSAO,"
                  " TA.ID_TIPO_AVISO || ' - ' || TA.DESCRICAO DESCRICAO_TIPO_AVISO,"
                  " NVL(F.CANCELAR_ORDEM_COMPRA_GADO, 0) CANCELAR_OC_GADO,"
                  " CASE WHEN F.SITUACAO_BLOQUEIO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END DESCRICAO_BLOQUEIO"
                  "  FROM KORVA_RH.FUNCIONARIO F"
                  "  JOIN KORVA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE"
                  "  JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 10"
                  "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = F.CODIGO_EMPRESA"
                  "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                  "  LEFT JOIN KORVA_RH.FUNCAO FU ON FU.CODIGO_FUNCAO = F.CODIGO_FUNCAO"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = F.ID_NACIONALIDADE"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE NP ON NP.ID_NACIONALIDADE = F.ID_NACIONALIDADE_PAI"
                  "  LEFT JOIN KORVA_RH.NACIONALIDADE NM ON NM.ID_NACIONALIDADE = F.ID_NACIONALIDADE_MAE"
                  "  LEFT JOIN KORVA_RH.COR_RACA CR ON CR.ID_COR_RACA = F.ID_COR_RACA"
                  "  LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = F.ID_ESTADO_CIVIL"
                  "  LEFT JOIN KORVA_RH.GRAU_INSTRUCAO GI ON GI.ID_GRAU_INSTRUCAO = F.ID_GRAU_INSTRUCAO"
                  "  LEFT JOIN KORVA_RH.VINCULO_EMPREGATICIO VE ON VE.ID_VINCULO_EMPREGATICIO = F.ID_VINCULO_EMPREGATICIO"
                  "  LEFT JOIN KORVA_RH.FPAS FP ON FP.ID_FPAS = F.ID_FPAS"
                  "  LEFT JOIN KORVA_RH.OCORRENCIA_SEFIP OS ON OS.ID_OCORRENCIA_SEFIP = F.ID_OCORRENCIA_SEFIP"
                  "  LEFT JOIN KORVA_RH.TIPO_PAGAMENTO TP ON TP.ID_TIPO_PAGAMENTO = F.ID_TIPO_PAGAMENTO"
                  "  LEFT JOIN KORVA_RH.CATEGORIA_TRABALHADOR CT ON CT.ID_CATEGORIA_TRABALHADOR = F.ID_CATEGORIA_TRABALHADOR"
                  "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = F.CODIGO_BANCO"
                  "  LEFT JOIN KORVA_FIN.BANCO BF ON BF.CODIGO_BANCO = F.CODIGO_BANCO_FGTS"
                  "  LEFT JOIN KORVA_FIS.SEGURADORA S ON S.ID_SEGURADORA = F.ID_SEGURADORA"
                  "  LEFT JOIN KORVA_RH.CAGED CD ON CD.ID_CAGED = F.ID_CAGED_DEMISSAO"
                  "  LEFT JOIN KORVA_RH.CAUSA_DEMISSAO CDM ON CDM.ID_CAUSA_DEMISSAO = F.ID_CAUSA_DEMISSAO"
                  "  LEFT JOIN KORVA_RH.TIPO_AVISO TA ON TA.ID_TIPO_AVISO = F.ID_TIPO_AVISO"
                  " WHERE F.ID_ENTIDADE = :ID_ENTIDADE AND F.TIPO = 'TR'"
                  "   AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR F.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
                  "   AND (COALESCE(:CODIGO_RE, 0) = 0 OR F.CODIGO_RE = :CODIGO_RE)"
                  " ORDER BY F.DATA_DEMISSAO DESC NULLS FIRST"_s;
}

// A search over a table: description first, code second (the result).
QString busca(const QString& tabela, const QString& descricao, const QString& codigo, const QString& rotulo = u"Descrição"_s)
{
    // For FUNCAO this gives SELECT DESCRICAO "Descrição", CODIGO_FUNCAO "Código" FROM
    // KORVA_RH.FUNCAO, filtered by the typed word in either case. The texts are put into the
    // statement as they are, so they must be fixed names from this code and not user input; the
    // word itself travels as the :wordsearch parameter.
    return u"SELECT %2 \"%4\", %3 \"Código\" FROM %1 WHERE UPPER(%2) LIKE UPPER(:wordsearch)"_s.arg(tabela, descricao, codigo, rotulo);
}

// Same shape as busca, with the name first and the U.F. second; the three U.F. fields share it.
const QString kUfs = u"SELECT NOME \"Nome\", UF \"U.F.\" FROM KORVA_MAT.ESTADO WHERE UPPER(NOME) LIKE UPPER(:wordsearch)"_s;

// A code field whose description is a display column of the row: the look-up
// fills it while the row is in edit.
CampoTela campoCodigo(const QString& rotulo, const QString& campo, const QString& nome, const QString& tabela, const QString& descricao,
                 const QString& chave, QString pesquisa, int largura = 70)
{
    // Here campo is the row's column the code is typed into, whereas tabela, descricao and chave
    // tell where that code is looked up. The two can differ: CODIGO_NACIONALIDADE_MAE is looked up
    // by CODIGO_NACIONALIDADE.
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = largura,
            .codigo = {.pesquisa = std::move(pesquisa), .tabela = tabela, .descricao = descricao, .chave = chave}};
}

CampoTela campoTexto(const QString& rotulo, const QString& campo, const QString& nome, int tamanho, bool maiusculas = true,
                bool mesmaLinha = false, int largura = 0)
{
    // The trailing arguments are positional and easy to swap: (2, false, true, 30) means at most 2
    // characters, case kept as typed, on the same line as the previous field, 30 wide.
    return {.rotulo = rotulo, .campo = campo, .nome = nome, .largura = largura, .tamanho = tamanho,
            .caixa = maiusculas ? Caixa::Maiusculas : Caixa::Normal, .mesmaLinha = mesmaLinha};
}

CampoTela campoData(const QString& rotulo, const QString& campo, const QString& nome, bool mesmaLinha = false)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Data, .nome = nome, .largura = 110, .mesmaLinha = mesmaLinha};
}

// The description display columns each coded field fills.
struct Descricao {
    // Must equal the nome given to the field in one of the three groups; an entry that matches
    // none is skipped without a message.
    const char* nome;
    // A display column of sqlTerceiro, not a stored one, so filling it changes what the screen
    // shows but not what the save writes.
    const char* coluna;
};
// Read once by the constructor to wire the look-ups. A coded field without an entry, such as the
// U.F. ones, keeps no description in the row.
const Descricao kDescricoes[] = {
    {"edtNacionalidade", "DESCRICAO_NACIONALIDADE"}, {"edtNacionalidadeMae", "DESCRICAO_NACIONALIDADE_MAE"},
    {"edtNacionalidadePai", "DESCRICAO_NACIONALIDADE_PAI"}, {"edtCorRaca", "DESCRICAO_COR_RACA"},
    {"edtEstadoCivil", "DESCRICAO_ESTADO_CIVIL"}, {"edtFuncao", "DESCRICAO_FUNCAO"}, {"edtEmpresa", "RAZAO_SOCIAL_EMPRESA"},
    {"edtGrauInstrucao", "DESCRICAO_GRAU_INSTRUCAO"}, {"edtTipoPagamento", "DESCRICAO_TIPO_PAGAMENTO"},
    {"edtBanco", "NOME_BANCO"}, {"edtBancoFgts", "NOME_BANCO_FGTS"}, {"edtVinculo", "DESCRICAO_VINCULO_EMPREGATICIO"},
    {"edtCategoria", "DESCRICAO_CATEGORIA"}, {"edtSeguradora", "NOME_SEGURADORA"}};

// Ends a check that failed: shows the message, moves the focus and throws, so the row is not
// posted. Since it never returns, the code after a call can take the checked condition as met.
[[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo, const std::function<void()>& foco = {})
{
    ui::Dialogs::MessageDlg(texto, tipo, ui::mbOK);
    // Focus is moved only after the message has been answered, so that closing the dialog does not
    // take it away again.
    if (foco) foco();
    throw platform::Abort();
}

// Runs a one-value query, binding the values by position: the first goes to :1, the second to :2.
// No row gives a null QVariant, which callers use both as "does not exist" and, through toInt, as
// 0.
QVariant consulta(const QString& sql, const QVariantList& valores)
{
    db::Query q;
    q.SQL().SetText(sql);
    for (int i = 0; i < valores.size(); ++i) q.ParamAt(i).SetValue(valores[i]);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

} // namespace

// The 10 is the role number RegistraTerceiro registers. qryFuncionario is bound to the base's
// Q_Papel, so the base's save and this class work on the same row.
TF_Entidade2_Terceiro::TF_Entidade2_Terceiro(QWidget* owner)
    : TF_Entidade2_Papel(owner, 10), qryFuncionario(Q_Papel), DS_FuncEmpresa(&qryFuncEmpresa), DS_FuncDependente(&qryFuncDependente),
      DS_Referencias(&qryReferencias), DS_Arquivo(&Q_Arquivo), DS_Historico(&Q_Historico)
{
    setObjectName(u"F_Entidade2_Terceiro"_s);
    SetCaption(u"Terceiro"_s);
    F_Entidade2_Terceiro = this;
    // The delete finds the row by the OLD_ value, the key as it was read, and identidade pairs the
    // NOME column with the partner's name.
    Declara({.sql = sqlTerceiro(), .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :OLD_CODIGO_FUNCIONARIO"_s,
             .identidade = {{u"NOME"_s, &TEntidade::Nome}},
             .novaLinha = [this](db::DataSet& q, const TEntidade& e) { novaLinha(q, e); }});
    // Every save commits (staff::GravaLinhaFuncionario), behind a savepoint until then.
    qryFuncionario.BeforePost = [this](db::DataSet&) { antesDeGravar(); };

    // Lists the further companies of the person, apart from the main one in the row's own
    // CODIGO_EMPRESA. The key parameter is set by reabre at each opening.
    qryFuncEmpresa.SQL().SetText(kTag + u" SELECT FE.SEQUENCIAL_FUNCIONARIO_EMPRESA, FE.CODIGO_EMPRESA, FE.CODIGO_FUNCIONARIO,"
                                        " E.RAZAO_SOCIAL, E.CGC FROM KORVA_RH.FUNCIONARIO_EMPRESA FE"
                                        " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = FE.CODIGO_EMPRESA"
                                        " WHERE FE.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ORDER BY FE.CODIGO_EMPRESA"_s);
    qryFuncDependente.SQL().SetText(kTag + u" SELECT D.ID_DEPENDENTE, D.CODIGO_FUNCIONARIO, D.NOME, D.CPF, D.DATA_NASCIMENTO,"
                                           " D.GRAU_PARENTESCO, D.SEXO, N.DESCRICAO DESCRICAO_NACIONALIDADE,"
                                           " EC.DESCRICAO DESCRICAO_ESTADO_CIVIL FROM KORVA_RH.DEPENDENTE D"
                                           // Outer joins, as the dialog's: it saves a dependant without either.
                                           " LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = D.ID_NACIONALIDADE"
                                           " LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = D.ID_ESTADO_CIVIL"
                                           " WHERE D.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ORDER BY D.ID_DEPENDENTE"_s);
    // The CPF as the configuration masks it.
    qryFuncDependente.AfterOpen = [](db::DataSet& q) {
        // Found with a null check rather than through Campo, so an absent column is simply not
        // masked. The mask is read from the settings at each opening.
        if (db::Field* f = q.FindField(u"CPF"_s)) staff::MascaraExibicao(*f, ParametroSistema(u"MASCARA_CPF"_s).toString());
    };
    qryReferencias.SQL().SetText(kTag + u" SELECT CODIGO_FUNCIONARIO, ID_FUNCIONARIO_REFERENCIA, REFERENCIA, NOME, FONE1, FONE2,"
                                        " SUBSTR(OBSERVACAO, 1, 200) OBSERVACAO,"
                                        " CASE WHEN REFERENCIA = 'P' THEN 'Pessoal' ELSE 'Comercial' END DESCRICAO_REFERENCIA"
                                        " FROM KORVA_RH.FUNCIONARIO_REFERENCIA WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO"
                                        " ORDER BY ID_FUNCIONARIO_REFERENCIA"_s);
    // Changes to references stay in memory until they are applied. updReferencias supplies the
    // statements, needed because the SELECT also has a computed column that the table lacks.
    qryReferencias.SetCachedUpdates(true);
    qryReferencias.SetUpdateObject(&updReferencias);
    const QString colunasRef = u"CODIGO_FUNCIONARIO, ID_FUNCIONARIO_REFERENCIA, REFERENCIA, NOME, FONE1, FONE2, OBSERVACAO"_s;
    // The placeholder is filled in the literal before the tag is joined to it. The values must
    // keep the order of colunasRef, as the insert pairs them by position.
    updReferencias.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_RH.FUNCIONARIO_REFERENCIA (%1) VALUES (:CODIGO_FUNCIONARIO,"
                                              " :ID_FUNCIONARIO_REFERENCIA, :REFERENCIA, :NOME, :FONE1, :FONE2, :OBSERVACAO)"_s.arg(colunasRef));
    // The row is found by the key it had when read, which is why the WHERE uses the OLD_
    // parameter.
    updReferencias.ModifySQL().SetText(kTag + u" UPDATE KORVA_RH.FUNCIONARIO_REFERENCIA SET CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO,"
                                              " REFERENCIA = :REFERENCIA, NOME = :NOME, FONE1 = :FONE1, FONE2 = :FONE2,"
                                              " OBSERVACAO = :OBSERVACAO"
                                              " WHERE ID_FUNCIONARIO_REFERENCIA = :OLD_ID_FUNCIONARIO_REFERENCIA"_s);
    updReferencias.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_RH.FUNCIONARIO_REFERENCIA"
                                              " WHERE ID_FUNCIONARIO_REFERENCIA = :OLD_ID_FUNCIONARIO_REFERENCIA"_s);
    // A new reference takes its key from the sequence at once, belongs to the person on the screen
    // and starts as personal. The person's row must be stored by then, which AdicionaReferencia
    // sees to.
    qryReferencias.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_FUNCIONARIO_REFERENCIA").SetAsFloat(ProximoSequencial(u"KORVA_RH.SQ_FUNCIONARIO_REFERENCIA"_s));
        Campo(q, "CODIGO_FUNCIONARIO").SetValue(codigo());
        Campo(q, "REFERENCIA").SetAsString(u"P"_s);
    };
    qryReferencias.BeforePost = [](db::DataSet& q) {
        // The query computes this text only when it opens, so a changed type is reflected here for
        // the grid. As in the query, whatever is not "P" reads "Comercial".
        Campo(q, "DESCRICAO_REFERENCIA").SetAsString(Campo(q, "REFERENCIA").AsString() == u"P"_s ? u"Pessoal"_s : u"Comercial"_s);
    };

    // Pictures: any case of the extension is listed (the stored name keeps the user's).
    Q_Arquivo.SQL().SetText(kTag + u" SELECT ID_FUNCIONARIO_ARQUIVO, ID_FUNCIONARIO, DESCRICAO, ARQUIVO, DATA_CRIACAO,"
                                   " KORVA_RH.TAMANHO_ARQUIVO(COALESCE(OCTET_LENGTH(ARQUIVO), 0)) TAMANHO"
                                   "  FROM KORVA_RH.FUNCIONARIO_ARQUIVO WHERE ID_FUNCIONARIO = :ID_FUNCIONARIO"
                                   "   AND (LOWER(DESCRICAO) LIKE '%.jpeg' OR LOWER(DESCRICAO) LIKE '%.jpg' OR LOWER(DESCRICAO) LIKE '%.bmp')"
                                   " ORDER BY ID_FUNCIONARIO_ARQUIVO"_s);
    Q_Arquivo.SetCachedUpdates(true);
    // The update object gets an insert and a delete but no update statement: a picture is added or
    // removed here, not altered in place.
    Q_Arquivo.SetUpdateObject(&updArquivo);
    updArquivo.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_RH.FUNCIONARIO_ARQUIVO (ID_FUNCIONARIO_ARQUIVO, ID_FUNCIONARIO,"
                                          " DESCRICAO, ARQUIVO, DATA_CRIACAO) VALUES (:ID_FUNCIONARIO_ARQUIVO, :ID_FUNCIONARIO,"
                                          " :DESCRICAO, :ARQUIVO, :DATA_CRIACAO)"_s);
    updArquivo.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_RH.FUNCIONARIO_ARQUIVO"
                                          " WHERE ID_FUNCIONARIO_ARQUIVO = :OLD_ID_FUNCIONARIO_ARQUIVO"_s);

    // Kept by partner and not by staff row, with the newest entry first.
    Q_Historico.SQL().SetText(kTag + u" SELECT ID_HISTORICO_BLOQUEIO_TRANSP, DATA_HISTORICO_BLOQUEIO, DATA_CRIACAO, USUARIO_CRIACAO,"
                                     " CASE WHEN SITUACAO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END DESCRICAO_SITUACAO, MOTIVO"
                                     "  FROM KORVA_FIS.HISTORICO_BLOQUEIO_TRANSPORTE WHERE ID_ENTIDADE = :ID_ENTIDADE"
                                     " ORDER BY ID_HISTORICO_BLOQUEIO_TRANSP DESC"_s);
    // A natural person registered as a vehicle owner, with a staff row.
    Q_Proprietario.SQL().SetText(kTag + u" SELECT P.ID_PROPRIETARIO FROM KORVA_FRO.PROPRIETARIO P"
                                        " JOIN KORVA_VEN.ENTIDADE E ON E.CPF_CNPJ = P.CNPJ_CPF AND E.TIPO_ENTIDADE = 'F'"
                                        " WHERE P.CNPJ_CPF = :cpf_cnpj"
                                        "   AND EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO F WHERE F.ID_ENTIDADE = E.ID_ENTIDADE)"_s);

    PageControl1 = CriaPaginas();
    TS_DadosPessoais = PageControl1->AddSheet(u"TS_DadosPessoais"_s, u"Dados Pessoais"_s);
    TS_Documentos = PageControl1->AddSheet(u"TS_Documentos"_s, u"Documentos"_s);
    TS_Identificacao = PageControl1->AddSheet(u"TS_Identificacao"_s, u"Identificação"_s);
    TS_Dependentes = PageControl1->AddSheet(u"TS_Dependentes"_s, u"Dependentes"_s);
    TS_Fotos = PageControl1->AddSheet(u"TS_Fotos"_s, u"Fotos"_s);
    TS_Referencias = PageControl1->AddSheet(u"TS_Referencias"_s, u"Referências"_s);
    TS_Historico = PageControl1->AddSheet(u"TS_Historico"_s, u"Histórico Bloqueio"_s);

    // The field groups of all tabs share this source, so they edit one and the same row and are
    // saved together.
    auto* ds = &DS_Papel;
    using T = TipoCampo;
    // Personal data beside the photo and the signature.
    {
        auto* h = new QHBoxLayout(TS_DadosPessoais);
        auto* campos = new QWidget(TS_DadosPessoais);
        auto* v = new QVBoxLayout;
        v->addWidget(campos);
        v->addStretch(1);
        h->addLayout(v, 1);
        // The three nationality fields look up the same table but are bound to different aliases
        // (person, mother, father); passosGravacao turns each code into its own ID_ column. The
        // names edtEmpresa, edtReferencia and edtNomeMae are used elsewhere in the class to reach
        // these controls.
        pessoais_ = std::make_unique<LinhasCampos>(campos, ds, std::initializer_list<CampoTela>{
            campoTexto(u"Local Nascimento"_s, u"LOCAL_NASCIMENTO"_s, u"edtLocalNascimento"_s, 60),
            {.rotulo = u"UF Nascimento"_s, .campo = u"UF_NASCIMENTO"_s, .tipo = T::Codigo, .nome = u"edtUFNascimento"_s, .largura = 40,
             .tamanho = 2, .caixa = Caixa::Maiusculas, .mesmaLinha = true, .codigo = {.pesquisa = kUfs}},
            {.rotulo = u"Sexo"_s, .campo = u"SEXO"_s, .tipo = T::Opcoes, .nome = u"rgSexo"_s, .itens = {u"Feminino"_s, u"Masculino"_s},
             .valores = {u"F"_s, u"M"_s}, .colunas = 2},
            campoCodigo(u"Nacionalidade"_s, u"CODIGO_NACIONALIDADE"_s, u"edtNacionalidade"_s, u"KORVA_RH.NACIONALIDADE"_s,
                   u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s,
                   busca(u"KORVA_RH.NACIONALIDADE"_s, u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s)),
            {.rotulo = u"Naturalizado"_s, .campo = u"NATURALIZADO"_s, .tipo = T::Marca, .nome = u"cbNaturalizado"_s,
             .valores = {u"1"_s, u"0"_s}},
            campoData(u"Data Chegada"_s, u"DATA_CHEGADA"_s, u"edtDataChegada"_s, true),
            campoCodigo(u"Estado Civil"_s, u"CODIGO_ESTADO_CIVIL"_s, u"edtEstadoCivil"_s, u"KORVA_RH.ESTADO_CIVIL"_s, u"DESCRICAO"_s,
                   u"CODIGO_ESTADO_CIVIL"_s, busca(u"KORVA_RH.ESTADO_CIVIL"_s, u"DESCRICAO"_s, u"CODIGO_ESTADO_CIVIL"_s)),
            {.rotulo = u"Casado Brasileiro(a)"_s, .campo = u"CASADO_BRASILEIRO"_s, .tipo = T::Marca, .nome = u"cbCasadoBrasileiro"_s,
             .valores = {u"1"_s, u"0"_s}},
            campoTexto(u"Nome Conjuge"_s, u"NOME_CONJUGE"_s, u"edtNomeConjuge"_s, 100),
            campoTexto(u"Nome Mãe"_s, u"NOME_MAE"_s, u"edtNomeMae"_s, 100),
            campoCodigo(u"Nacionalidade"_s, u"CODIGO_NACIONALIDADE_MAE"_s, u"edtNacionalidadeMae"_s, u"KORVA_RH.NACIONALIDADE"_s,
                   u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s,
                   busca(u"KORVA_RH.NACIONALIDADE"_s, u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s)),
            campoTexto(u"Nome Pai"_s, u"NOME_PAI"_s, u"edtNomePai"_s, 100),
            campoCodigo(u"Nacionalidade"_s, u"CODIGO_NACIONALIDADE_PAI"_s, u"edtNacionalidadePai"_s, u"KORVA_RH.NACIONALIDADE"_s,
                   u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s,
                   busca(u"KORVA_RH.NACIONALIDADE"_s, u"DESCRICAO"_s, u"CODIGO_NACIONALIDADE"_s)),
            campoCodigo(u"Raça"_s, u"CODIGO_COR_RACA"_s, u"edtCorRaca"_s, u"KORVA_RH.COR_RACA"_s, u"DESCRICAO"_s, u"CODIGO_COR_RACA"_s,
                   busca(u"KORVA_RH.COR_RACA"_s, u"DESCRICAO"_s, u"CODIGO_COR_RACA"_s)),
            {.rotulo = u"Grupo Sanguíneo"_s, .campo = u"GRUPO_SANGUINEO"_s, .tipo = T::Lista, .nome = u"cbGrupoSanguineo"_s,
             .largura = 70,
             .itens = {u""_s, u"A"_s, u"A-"_s, u"A+"_s, u"AB"_s, u"AB-"_s, u"AB+"_s, u"B"_s, u"B-"_s, u"B+"_s, u"O"_s, u"O-"_s, u"O+"_s},
             .valores = {u""_s, u"A"_s, u"A-"_s, u"A+"_s, u"AB"_s, u"AB-"_s, u"AB+"_s, u"B"_s, u"B-"_s, u"B+"_s, u"O"_s, u"O-"_s,
                         u"O+"_s}},
            {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = T::Codigo, .nome = u"edtEmpresa"_s, .largura = 70,
             .codigo = {.pesquisa = u"SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_EMPRESA \"Código\" FROM KORVA_FIS.EMPRESA"_s,
                        .tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                        .porPalavra = false}},
            campoTexto(u"Referência Numérica"_s, u"REFERENCIA_NUMERICA"_s, u"edtReferencia"_s, 6, true, false, 80),
            campoCodigo(u"Código Função"_s, u"CODIGO_FUNCAO"_s, u"edtFuncao"_s, u"KORVA_RH.FUNCAO"_s, u"DESCRICAO"_s, u"CODIGO_FUNCAO"_s,
                   busca(u"KORVA_RH.FUNCAO"_s, u"DESCRICAO"_s, u"CODIGO_FUNCAO"_s)),
            {.rotulo = u"Situação"_s, .campo = u"SITUACAO"_s, .tipo = T::Opcoes, .nome = u"rgSituacao"_s,
             .itens = {u"Ativo"_s, u"Desligado"_s}, .valores = {u"A"_s, u"D"_s}, .colunas = 2},
        });
        B_GeraReferencia = Botao(TS_DadosPessoais, u"B_GeraReferencia"_s, {}, u"novo"_s, 24, u"Gerar próximo código  Referência Numérica"_s);
        pessoais_->insereApos(u"edtReferencia"_s, B_GeraReferencia);
        B_GeraReferencia->OnClick = [this](QObject*) { GeraReferencia(); };
        // Must be set before the loop over kDescricoes below: that loop wraps the handler it
        // finds, and setting this one afterwards would drop the storing of the company's name.
        if (auto* e = pessoais_->codificado(u"edtEmpresa"_s)) e->AoEncontrar = [this](CampoCodificado&) { empresaSaiu(); };

        auto* imagens = new QVBoxLayout;
        h->addLayout(imagens);
        // Unlike the signature, this image is not bound to the data source: CarregaFoto fills it,
        // so it has to be called whenever the row or the photo changes.
        imgFoto = new ui::DBImage(TS_DadosPessoais);
        imgFoto->setObjectName(u"imgFoto"_s);
        imgFoto->setFixedSize(150, 180);
        imgFoto->setFrameShape(QFrame::Box);
        imgFoto->setToolTip(u"Duplo click para selecionar a foto"_s);
        auto* caixaFoto = new ui::GroupBox(u" Foto "_s, TS_DadosPessoais);
        (new QVBoxLayout(caixaFoto))->addWidget(imgFoto);
        imagens->addWidget(caixaFoto, 0, Qt::AlignRight);
        // The deficiency beside the fields, under the photo: below them its type list
        // would make the tab taller than the screen.
        auto* caixaDeficiencia = new QWidget(TS_DadosPessoais);
        // A group of its own, so code that needs cbTipoDeficiencia must ask deficiencia_ and not
        // pessoais_. It holds no coded field, which is why the look-up loops can leave it out.
        deficiencia_ = std::make_unique<LinhasCampos>(caixaDeficiencia, ds, std::initializer_list<CampoTela>{
            {.rotulo = u"Possui Deficiência"_s, .campo = u"DEFICIENTE_FISICO"_s, .tipo = T::Marca, .nome = u"cbDeficiente"_s,
             .valores = {u"1"_s, u"0"_s}},
            {.rotulo = u"Tipo Deficiência"_s, .campo = u"TIPO_DEFICIENCIA"_s, .tipo = T::Opcoes, .nome = u"cbTipoDeficiencia"_s,
             .itens = {u"Fisíca"_s, u"Auditiva"_s, u"Visual"_s, u"Mental"_s, u"Múltipla"_s, u"Reabilitado"_s},
             .valores = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}, .colunas = 2},
        });
        // Ticking the box shows or hides the type list at once; the type itself is cleared or
        // demanded only when the row is saved.
        if (auto* c = deficiencia_->get<ui::DBCheckBox>("cbDeficiente")) c->OnClick = [this](QObject*) { deficiencia(); };
        imagens->addWidget(caixaDeficiencia);
        AoCliqueDuplo(imgFoto, [this] {
            const QString arquivo = ui::Dialogs::OpenFileName(
                u" Foto "_s, FiltroArquivos(u"Bitmaps (*.bmp)|*.bmp|Jpg (*.jpg)|*.jpg;*.jpeg|(*.*)|*.*"_s));
            // The row is saved inside CarregaFotoArquivo, after the choice, so giving up in the
            // file dialog saves nothing.
            if (!arquivo.isEmpty()) CarregaFotoArquivo(arquivo);
        });
        imgAssinatura = new ui::DBImage(TS_DadosPessoais);
        imgAssinatura->setObjectName(u"imgAssinatura"_s);
        imgAssinatura->setFixedSize(240, 80);
        imgAssinatura->setFrameShape(QFrame::Box);
        imgAssinatura->SetDataSource(ds);
        // Shown from the row, but ASSINATURA is in none of the written column lists: the form's
        // own save leaves it alone and CarregaAssinatura stores it separately.
        imgAssinatura->SetDataField(u"ASSINATURA"_s);
        imgAssinatura->setToolTip(u"Duplo click para selecionar a assinatura"_s);
        auto* caixaAssinatura = new ui::GroupBox(u"Assinatura"_s, TS_DadosPessoais);
        (new QVBoxLayout(caixaAssinatura))->addWidget(imgAssinatura);
        imagens->addWidget(caixaAssinatura, 0, Qt::AlignRight);
        imagens->addStretch(1);
        AoCliqueDuplo(imgAssinatura, [this] {
            const QString arquivo = ui::Dialogs::OpenFileName(u"Assinatura"_s, FiltroArquivos(u"Bitmaps (*.bmp)|*.bmp"_s));
            if (!arquivo.isEmpty()) CarregaAssinatura(arquivo);
        });
    }
    // The identity number is read-only because RG_INSCRICAO comes from the partner's table and is
    // not among the columns this form writes.
    documentos_ = std::make_unique<LinhasCampos>(PainelDaPagina(TS_Documentos), ds, std::initializer_list<CampoTela>{
        campoTexto(u"Pis/Pasep"_s, u"NUMERO_PIS"_s, u"edtPis"_s, 20, true, false, 140),
        {.rotulo = u"Identidade: Número"_s, .campo = u"RG_INSCRICAO"_s, .nome = u"edtRG"_s, .largura = 140, .somenteLeitura = true},
        campoTexto(u"Órgão Emissor"_s, u"ORGAO_EMISSOR_RG"_s, u"edtOrgaoEmissor"_s, 20, true, true, 90),
        campoData(u"Data Emissão"_s, u"DATA_EMISSAO_RG"_s, u"edtEmissaoRG"_s),
        {.rotulo = u"UF Emissão"_s, .campo = u"UF_EMISSAO_RG"_s, .tipo = T::Codigo, .nome = u"edtUFRG"_s, .largura = 40,
         .tamanho = 2, .caixa = Caixa::Maiusculas, .mesmaLinha = true, .codigo = {.pesquisa = kUfs}},
        campoTexto(u"Carteira de Trabalho: Número"_s, u"NUMERO_CARTEIRA_TRABALHO"_s, u"edtCarteira"_s, 20, true, false, 140),
        campoTexto(u"Série"_s, u"SERIE_CARTEIRA_TRABALHO"_s, u"edtSerieCarteira"_s, 10, true, true, 70),
        campoData(u"Data Emissão"_s, u"DATA_EMISSAO_CARTEIRA"_s, u"edtEmissaoCarteira"_s),
        {.rotulo = u"UF Emissão"_s, .campo = u"UF_EMISSAO_CARTEIRA"_s, .tipo = T::Codigo, .nome = u"edtUFCarteira"_s, .largura = 40,
         .tamanho = 2, .caixa = Caixa::Maiusculas, .mesmaLinha = true, .codigo = {.pesquisa = kUfs}},
        campoTexto(u"Título de Eleitor: Número"_s, u"TITULO_ELEITOR"_s, u"edtTitulo"_s, 20, true, false, 140),
        campoTexto(u"Zona"_s, u"ZONA_TITULO_ELEITOR"_s, u"edtZona"_s, 10, true, true, 60),
        campoTexto(u"Seção"_s, u"SECAO_TITULO_ELEITOR"_s, u"edtSecao"_s, 10, true, true, 60),
        campoTexto(u"Certificado Reservista: Número"_s, u"NUMERO_CARTEIRA_RESERVISTA"_s, u"edtReservista"_s, 20, true, false, 140),
        campoTexto(u"Categoria"_s, u"CATEGORIA_RESERVISTA"_s, u"edtCategoriaReservista"_s, 10, true, true, 60),
        campoTexto(u"CNH"_s, u"CNH"_s, u"edtCNH"_s, 20, false, false, 140),
        campoData(u"Data Validade"_s, u"DATA_VALIDADE_CNH"_s, u"edtValidadeCNH"_s, true),
        campoCodigo(u"FGTS: Banco"_s, u"CODIGO_BANCO_FGTS"_s, u"edtBancoFgts"_s, u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s,
               busca(u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s, u"Nome"_s)),
        campoTexto(u"Agência"_s, u"CODIGO_AGENCIA_FGTS"_s, u"edtAgenciaFgts"_s, 10, false, false, 80),
        campoTexto(u"Dígito"_s, u"DIGITO_AGENCIA_FGTS"_s, u"edtDigitoAgenciaFgts"_s, 2, false, true, 30),
        campoTexto(u"Conta"_s, u"CONTA_FGTS"_s, u"edtContaFgts"_s, 20, true, true, 110),
        campoTexto(u"Dígito"_s, u"DIGITO_CONTA_FGTS"_s, u"edtDigitoContaFgts"_s, 2, false, true, 30),
        {.rotulo = u"Seguro: Seguradora"_s, .campo = u"ID_SEGURADORA"_s, .tipo = T::Codigo, .nome = u"edtSeguradora"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT ID_SEGURADORA \"Código\", NOME \"Nome\" FROM KORVA_FIS.SEGURADORA"
                                " WHERE UPPER(NOME) LIKE UPPER(:wordsearch)"_s,
                    .tabela = u"KORVA_FIS.SEGURADORA"_s, .descricao = u"NOME"_s, .chave = u"ID_SEGURADORA"_s}},
        campoTexto(u"Código "_s, u"CODIGO_SEGURO"_s, u"edtCodigoSeguro"_s, 30, false, false, 140),
        campoData(u"Vigência "_s, u"DATA_VIGENCIA_SEGURO"_s, u"edtVigencia"_s, true),
    });
    // An early warning when leaving the field; the check that really stops an invalid number is in
    // passosGravacao.
    if (auto* p = documentos_->get<ui::DBEdit>("edtPis")) p->OnExit = [this](QObject*) { pisSaiu(); };
    identificacao_ = std::make_unique<LinhasCampos>(PainelDaPagina(TS_Identificacao), ds, std::initializer_list<CampoTela>{
        campoCodigo(u"Grau Instrução"_s, u"CODIGO_GRAU_INSTRUCAO"_s, u"edtGrauInstrucao"_s, u"KORVA_RH.GRAU_INSTRUCAO"_s, u"DESCRICAO"_s,
               u"CODIGO_GRAU_INSTRUCAO"_s, busca(u"KORVA_RH.GRAU_INSTRUCAO"_s, u"DESCRICAO"_s, u"CODIGO_GRAU_INSTRUCAO"_s)),
        campoCodigo(u"Tipo Pagamento"_s, u"ID_TIPO_PAGAMENTO"_s, u"edtTipoPagamento"_s, u"KORVA_RH.TIPO_PAGAMENTO"_s, u"DESCRICAO"_s,
               u"ID_TIPO_PAGAMENTO"_s, busca(u"KORVA_RH.TIPO_PAGAMENTO"_s, u"DESCRICAO"_s, u"ID_TIPO_PAGAMENTO"_s)),
        campoCodigo(u"Banco"_s, u"CODIGO_BANCO"_s, u"edtBanco"_s, u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s,
               busca(u"KORVA_FIN.BANCO"_s, u"NOME"_s, u"CODIGO_BANCO"_s, u"Nome"_s)),
        campoTexto(u"Agência"_s, u"CODIGO_AGENCIA"_s, u"edtAgencia"_s, 10, false, false, 80),
        campoTexto(u"Dígito"_s, u"DIGITO_AGENCIA"_s, u"edtDigitoAgencia"_s, 2, false, true, 30),
        campoTexto(u"Conta Corrente"_s, u"CONTA_BANCARIA"_s, u"edtConta"_s, 20, false, false, 140),
        campoTexto(u"Dígito"_s, u"DIGITO_CONTA_BANCARIA"_s, u"edtDigitoConta"_s, 2, false, true, 30),
        campoCodigo(u"Vínculo"_s, u"CODIGO_VINCULO_EMPREGATICIO"_s, u"edtVinculo"_s, u"KORVA_RH.VINCULO_EMPREGATICIO"_s, u"DESCRICAO"_s,
               u"CODIGO_VINCULO_EMPREGATICIO"_s,
               busca(u"KORVA_RH.VINCULO_EMPREGATICIO"_s, u"DESCRICAO"_s, u"CODIGO_VINCULO_EMPREGATICIO"_s, u"Nome"_s)),
        {.rotulo = u"Categoria Trabalhador"_s, .campo = u"ID_CATEGORIA_TRABALHADOR"_s, .tipo = T::Codigo, .nome = u"edtCategoria"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_RH.CATEGORIA_TRABALHADOR"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_CATEGORIA_TRABALHADOR"_s,
                    .pesquisar = [] {
                        // The field holds the key, while the user knows the category by its
                        // description and code. The search therefore lists the key as a third
                        // column, and the 3 points at it.
                        return PesquisaCodigo(u"SELECT DESCRICAO \"Descrição\", CODIGO_CATEGORIA_TRABALHADOR \"Código\","
                                              " ID_CATEGORIA_TRABALHADOR \"Chave\" FROM KORVA_RH.CATEGORIA_TRABALHADOR"
                                              " WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch)"_s,
                                              true, 3);
                    }}},
        {.rotulo = u"Tipo Conta"_s, .campo = u"TIPO_CONTA"_s, .tipo = T::Opcoes, .nome = u"rgTipoConta"_s,
         .itens = {u"Conta Corrente"_s, u"Conta Poupança"_s, u"Conta Salário"_s}, .valores = {u"C"_s, u"P"_s, u"S"_s}, .colunas = 3},
    });
    // The descriptions a look-up finds go into the row's display columns.
    for (const Descricao& d : kDescricoes)
        for (LinhasCampos* l : {pessoais_.get(), documentos_.get(), identificacao_.get()})
            if (CampoCodificado* c = l->codificado(QString::fromLatin1(d.nome))) {
                const QString coluna = QString::fromLatin1(d.coluna);
                // Keeps the handler set earlier so that it still runs; for edtEmpresa that is
                // empresaSaiu.
                auto antes = c->AoEncontrar;
                // Captures the column name and the old handler by value, since both locals end
                // with this turn of the loop. The description is stored first, then the earlier
                // handler runs and finds it already in the row.
                c->AoEncontrar = [this, coluna, antes](CampoCodificado& cc) {
                    if (Editando(qryFuncionario)) Campo(qryFuncionario, coluna.toUtf8().constData()).SetAsString(cc.Descricao->text());
                    if (antes) antes(cc);
                };
                // Replaces whatever clearing handler there was instead of chaining it. Emptying
                // the code also empties its description, so no stale name stays beside an empty
                // field.
                c->AoLimpar = [this, coluna](CampoCodificado&) {
                    if (Editando(qryFuncionario)) Campo(qryFuncionario, coluna.toUtf8().constData()).Clear();
                };
            }

    // A grid with its buttons on the right.
    auto lista = [](ui::TabSheet* folha, ui::DBGrid*& grade, db::DataSource* fonte, QList<ui::GridColumn> colunas, const QString& nome,
                    std::initializer_list<std::pair<ui::SpeedButton**, QString>> botoes) {
        auto* h = new QHBoxLayout(folha);
        grade = new ui::DBGrid(folha);
        grade->setObjectName(u"Grid"_s + nome);
        grade->SetDataSource(fonte);
        grade->SetColumns(colunas);
        // The grids only show; additions and changes go through the dialogs, which first see that
        // the main row is stored.
        grade->SetReadOnly(true);
        h->addWidget(grade, 1);
        auto* v = new QVBoxLayout;
        // The object name comes from the caption without its "&" plus the list's name: "&Adiciona"
        // and "Dependente" give B_AdicionaDependente. The button is also handed back through the
        // pointer, so the caller's member must be passed by address.
        for (const auto& [b, rotulo] : botoes) {
            *b = Botao(folha, u"B_"_s + QString(rotulo).remove(u'&') + nome, rotulo);
            v->addWidget(*b);
        }
        v->addStretch(1);
        h->addLayout(v);
    };
    lista(TS_Dependentes, GridDependentes, &DS_FuncDependente,
          {{u"ID_DEPENDENTE"_s, u"Código"_s, 70}, {u"NOME"_s, u"Nome"_s, 320}, {u"CPF"_s, u"CPF"_s, 140}}, u"Dependente"_s,
          {{&B_AdicionaDependente, u"&Adiciona"_s}, {&B_ExcluiDependente, u"&Exclui"_s}, {&B_ModificaDependente, u"&Modifica"_s}});
    B_AdicionaDependente->OnClick = [this](QObject*) { AdicionaDependente(); };
    B_ModificaDependente->OnClick = [this](QObject*) { ModificaDependente(); };
    B_ExcluiDependente->OnClick = [this](QObject*) { ExcluiDependente(); };
    GridDependentes->OnDblClick = [this](QObject*) {
        // A double click on the grid does not pass through the button, so the button's state is
        // asked here to keep a read-only form from opening the dialog.
        if (B_ModificaDependente->isEnabled()) ModificaDependente();
    };
    lista(TS_Referencias, GridReferencias, &DS_Referencias,
          {{u"NOME"_s, u"Nome"_s, 260}, {u"DESCRICAO_REFERENCIA"_s, u"Referência"_s, 90}, {u"FONE1"_s, u"Telefone 1"_s, 110},
           {u"FONE2"_s, u"Telefone 2"_s, 110}, {u"OBSERVACAO"_s, u"Observação"_s, 260}},
          u"Referencia"_s,
          {{&B_AdicionaReferencia, u"&Adiciona"_s}, {&B_ExcluiReferencia, u"&Exclui"_s}, {&B_ModificaReferencia, u"&Modifica"_s}});
    // Each menu entry is tied to the button that does the same work, so its shortcut and the
    // button lead to one action.
    MenuDaGrade(this, GridDependentes, {{u"AdicionaDependente1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaDependente},
                                        {u"ModificaDependente1"_s, u"&Modifica"_s, u"Alt+Return"_s, B_ModificaDependente},
                                        {u"ExcluiDependente1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiDependente}});
    // A reference is changed through its button or a double click: this
    // menu's "&Modifica" is there but stays disabled.
    MenuDaGrade(this, GridReferencias, {{u"AdicionaReferencia1"_s, u"&Adiciona"_s, u"Ins"_s, B_AdicionaReferencia},
                                        {u"ModificaReferencia1"_s, u"&Modifica"_s, u"Alt+Return"_s, nullptr},
                                        {u"ExcluiReferencia1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, B_ExcluiReferencia}});
    B_AdicionaReferencia->OnClick = [this](QObject*) { AdicionaReferencia(); };
    B_ModificaReferencia->OnClick = [this](QObject*) { ModificaReferencia(); };
    B_ExcluiReferencia->OnClick = [this](QObject*) { ExcluiReferencia(); };
    GridReferencias->OnDblClick = [this](QObject*) {
        if (B_ModificaReferencia->isEnabled()) ModificaReferencia();
    };
    {
        auto* h = new QHBoxLayout(TS_Fotos);
        Fotos = new PainelFotos(TS_Fotos);
        h->addWidget(Fotos, 1);
        auto* v = new QVBoxLayout;
        B_AdicionaFoto = Botao(TS_Fotos, u"B_AdicionaFoto"_s, u"&Adiciona"_s);
        B_ExcluiFoto = Botao(TS_Fotos, u"B_ExcluiFoto"_s, u"&Exclui"_s);
        v->addWidget(B_AdicionaFoto);
        v->addWidget(B_ExcluiFoto);
        v->addStretch(1);
        h->addLayout(v);
        B_AdicionaFoto->OnClick = [this](QObject*) {
            if (!B_AdicionaFoto->isEnabled()) return;
            // The person is saved before the file is asked for, the reverse of the photo's double
            // click, so the save stands even when no picture is then chosen.
            if (!GravaAntes()) return;
            const QString arquivo = ui::Dialogs::OpenFileName(
                u"Fotos"_s, FiltroArquivos(u"Imagens (*.jpg *.jpeg *.bmp)|*.jpg;*.jpeg;*.bmp;*.JPG;*.JPEG;*.BMP"_s));
            // An empty name, as when nothing was picked, is also answered with this message.
            if (arquivo.trimmed().isEmpty()) {
                ui::Dialogs::MessageDlg(u" Arquivo inválido! "_s, ui::MsgDlgType::Error, ui::mbOK);
                return;
            }
            AdicionaFoto(arquivo);
        };
        B_ExcluiFoto->OnClick = [this](QObject*) { ExcluiFoto(); };
        // Moves the dataset to the picture selected in the panel, so that the row under the cursor
        // and the one on the screen are the same. A null key means no selection and leaves the
        // cursor where it is.
        Fotos->AoEscolher = [this](const QVariant& chave) {
            if (!chave.isNull()) Q_Arquivo.Locate(u"ID_FUNCIONARIO_ARQUIVO"_s, chave);
        };
        Fotos->AoAbrir = [this](const QVariant& chave) {
            // AbreFoto works on the current row, so the cursor has to be placed first.
            if (!chave.isNull()) Q_Arquivo.Locate(u"ID_FUNCIONARIO_ARQUIVO"_s, chave);
            AbreFoto();
        };
    }
    {
        auto* v = new QVBoxLayout(TS_Historico);
        auto* linha = new QHBoxLayout;
        linha->addWidget(new ui::Label(u"Situação Atual"_s, TS_Historico));
        auto* situacao = new ui::DBEdit(TS_Historico);
        // This text is computed by the query from SITUACAO_BLOQUEIO, or set by novaLinha for a new
        // row, and cannot be edited here.
        Liga(situacao, ds, "DESCRICAO_BLOQUEIO", "edtSituacaoAtual");
        situacao->SetReadOnly(true);
        situacao->setFixedWidth(140);
        linha->addWidget(situacao);
        linha->addStretch(1);
        v->addLayout(linha);
        GridHistorico = new ui::DBGrid(TS_Historico);
        GridHistorico->setObjectName(u"GridHistorico"_s);
        GridHistorico->SetDataSource(&DS_Historico);
        GridHistorico->SetColumns({{u"ID_HISTORICO_BLOQUEIO_TRANSP"_s, u"Chave Histórico"_s, 100},
                                   {u"DATA_HISTORICO_BLOQUEIO"_s, u"Data Histórico"_s, 120},
                                   {u"DATA_CRIACAO"_s, u"Data Criação"_s, 120}, {u"USUARIO_CRIACAO"_s, u"Usuário Criação"_s, 120},
                                   {u"DESCRICAO_SITUACAO"_s, u"Situação"_s, 100}, {u"MOTIVO"_s, u"Motivo"_s, 300}});
        GridHistorico->SetReadOnly(true);
        v->addWidget(GridHistorico, 1);
        // The grid's menu adds and removes the person's companies.
        auto* menu = new ui::PopupMenu(this);
        AdicionaEmpresa1 = menu->AddItem(u"AdicionaEmpresa1"_s, u"&Adiciona"_s, u"Ins"_s, GridHistorico);
        ExcluiEmpresa1 = menu->AddItem(u"ExcluiEmpresa1"_s, u"&Exclui"_s, u"Ctrl+Del"_s, GridHistorico);
        AdicionaEmpresa1->OnClick = [this](QObject*) { AdicionaEmpresa(); };
        ExcluiEmpresa1->OnClick = [this](QObject*) { ExcluiEmpresa(); };
        // With this policy Qt emits the signal connected below instead of handling the menu
        // itself. The position arrives relative to the grid and is turned into screen coordinates
        // for the popup.
        GridHistorico->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(GridHistorico, &QWidget::customContextMenuRequested, menu,
                [this, menu](const QPoint& p) { menu->popup(GridHistorico->mapToGlobal(p)); });
    }

    // Returning to the first tab reloads the photo and fills a missing FPAS. The pictures are read
    // at the first visit to their tab only, as decoding them takes time; afterwards adding and
    // deleting refresh them.
    PageControl1->OnChange = [this](QObject*) {
        if (PageControl1->ActivePage() == TS_DadosPessoais) {
            CarregaFoto();
            fpasDaEmpresa();
        } else if (PageControl1->ActivePage() == TS_Fotos && !Q_Arquivo.Active()) {
            ReabreFotos();
        }
    };
    // One dialog is created and used again for each reference; its fields are bound to this form's
    // DS_Referencias.
    Referencias = ui::Form::Create<TF_Entidade2_Funcionario_Referencias>(*this);
    resize(960, 620);
}

TF_Entidade2_Terceiro::~TF_Entidade2_Terceiro()
{
    // Removes the picture copies AbreFoto wrote for viewing. A copy that cannot be removed, for
    // instance because a viewer holds it open, is passed over without an error.
    for (const QString& c : copias_) QFile::remove(c);
    for (db::Query* q : {&qryReferencias, &Q_Arquivo, &Q_Historico, &qryFuncDependente, &qryFuncEmpresa}) q->Close();
    if (F_Entidade2_Terceiro == this) F_Entidade2_Terceiro = nullptr;
}

QVariant TF_Entidade2_Terceiro::codigo() const
{
    // Returns -1 when there is no row, so the detail queries can be opened without a special case.
    // A dataset that is empty but being inserted into does have a row in progress, hence the
    // second condition.
    if (!qryFuncionario.Active() || (qryFuncionario.IsEmpty() && !Editando(qryFuncionario))) return QVariant(-1);
    const QVariant c = Valor(qryFuncionario, "CODIGO_FUNCIONARIO");
    return c.isNull() ? QVariant(-1) : c;
}

void TF_Entidade2_Terceiro::reabre(db::Query& q, const char* parametro, const QVariant& v)
{
    // A parameter takes effect only when the query is opened again, so it is closed first. The
    // cursor position is lost; callers that care keep the key and locate it afterwards.
    q.Close();
    q.ParamByName(QString::fromLatin1(parametro)).SetValue(v);
    q.Open();
}

void TF_Entidade2_Terceiro::novaLinha(db::DataSet& q, const TEntidade& e)
{
    // A row with its key already set is not filled twice, which would replace both the number and
    // the user's entries.
    if (!Campo(q, "CODIGO_FUNCIONARIO").IsNull()) return;
    const qint64 chave = staff::ChaveNovoFuncionario(e.ID);
    Campo(q, "CODIGO_FUNCIONARIO").SetAsInteger(chave);
    // A first number only: in mode "R" empresaSaiu replaces it once the company is chosen, because
    // there the next number is asked per company.
    Campo(q, "CODIGO_RE").SetAsInteger(staff::CodigoReNovo(staff::ModoCodigoRe(), chave, 0));
    Campo(q, "SITUACAO").SetAsString(u"A"_s);
    Campo(q, "TIPO").SetAsString(u"TR"_s);
    Campo(q, "SEXO").SetAsString(u"F"_s);
    Campo(q, "TIPO_CONTA").SetAsString(u"S"_s);
    // The same defaults that valor falls back to, set here too so that the row in memory agrees
    // with what will be written.
    for (const char* c : {"APROVACAO_MODO", "APROVACAO_ORCAMENTO", "LIBERACAO_MODO"}) Campo(q, c).SetAsString(u"N"_s);
    Campo(q, "MODO_EMISSAO_DOCUMENTO_EDOC").SetAsString(u"I"_s);
    // Set explicitly, because the fallback in the insert would store 0 for an empty value, not 2.
    Campo(q, "MODO_ALTERACAO_COMISSAO").SetAsInteger(2);
    for (const char* c : {"PERMITE_INF_QTDE_GANCHOS_ROMAN", "PERMITE_INF_QTDE_PALLET_ROMAN", "PERMITE_REABRIR_REQ_PRODUTO"})
        Campo(q, c).SetAsInteger(1);
    Campo(q, "CASADO_BRASILEIRO").SetAsString(u"0"_s);
    Campo(q, "DEFICIENTE_FISICO").SetAsString(u"0"_s);
    // Set for the screen: neither column is in the written lists, and the text the query computes
    // is not there yet for a row that has not been stored.
    Campo(q, "SITUACAO_BLOQUEIO").SetAsString(u"D"_s);
    Campo(q, "DESCRICAO_BLOQUEIO").SetAsString(u"Desbloqueado"_s);
    db::Query& p = Hub().qryEntidade;
    // The query takes these from the joined partner, which it cannot do for an unsaved row, so
    // they are copied from the hub. They are not written back, but passosGravacao reads ENDERECO
    // when it checks a driver.
    for (const char* c : {"CEP", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "E_MAIL", "FONE", "CPF_CNPJ", "RG_INSCRICAO"})
        Campo(q, c).SetValue(Valor(p, c));
    // Needed for the insert, which takes the staff row's birth date from this column.
    Campo(q, "NASCIMENTO_ENTIDADE").SetValue(Valor(p, "DATA_NASCIMENTO"));
    SetCaption(u"Terceiro: %1 - %2"_s.arg(e.CodigoEntidade).arg(e.Nome));
}

// Not over an active employment of the partner in the company.
bool TF_Entidade2_Terceiro::sobreEmprego()
{
    auto& q = qryFuncionario;
    // Asked only for a new row; later edits are not tested. If the partner is employed in company
    // 5 under another TIPO and not dismissed, a new third-party row for company 5 is refused,
    // while one for company 6 passes.
    return q.State() == db::DataSetState::Insert &&
           !consulta(kTag + u" SELECT 1 FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = :1 AND CODIGO_EMPRESA = :2 AND TIPO <> 'TR'"
                            " AND SITUACAO <> 'D'"_s,
                     {Valor(q, "ID_ENTIDADE"), Campo(q, "CODIGO_EMPRESA").AsInteger()})
                .isNull();
}

void TF_Entidade2_Terceiro::antesDeGravar()
{
    // The checks run without the numbering lock; it is taken last, the numbers checked again under it.
    for (;;) {
        // Leaves by exception when a check fails, which is also what ends the loop when the
        // trouble is one the user must correct.
        passosGravacao();
        auto& q = qryFuncionario;
        // Only the two rules that other users' saves can break are tested again here. If one no
        // longer holds, the loop runs the full checks once more, and these then report the
        // conflict to the user in the usual way; if both hold, the post goes on.
        if (staff::TravaEConfere(Campo(q, "CODIGO_EMPRESA").AsInteger(), [&] {
                return !sobreEmprego() &&
                       staff::ReferenciaDeOutro(Campo(q, "REFERENCIA_NUMERICA").AsInteger(), Campo(q, "ID_ENTIDADE").AsInteger())
                           .isEmpty();
            }))
            return;
    }
}

bool TF_Entidade2_Terceiro::Grava()
{
    // Hands the common staff save two things it cannot know: how to tie the partner to this role,
    // and which database errors have a message among MensagensRestricao and so can be explained to
    // the user.
    return staff::GravaLinhaFuncionario(qryFuncionario, [this] { return VinculaPapelEntidade(); },
                                        [this](const platform::Error& e) { return !db::ConstraintMessage(e, MensagensRestricao).isEmpty(); });
}

// Runs the checks and fills the derived columns, in an order that matters: the company first,
// since later rules use it, then the keys from the codes. A failed check throws through recusa, so
// the columns after it are not touched. As antesDeGravar may call it several times, each step must
// give the same result when repeated.
void TF_Entidade2_Terceiro::passosGravacao()
{
    auto& q = qryFuncionario;
    auto focoEmpresa = [this] {
        // The field sits on the first tab, so that tab is brought forward before the focus is set.
        // For a stored row the company is disabled and only the tab changes.
        PageControl1->SetActivePage(TS_DadosPessoais);
        if (QWidget* w = pessoais_->controle(u"edtEmpresa"_s); w && w->isEnabled()) w->setFocus();
    };
    const qint64 empresa = Campo(q, "CODIGO_EMPRESA").AsInteger();
    // Comes before the other rules because both the employment check and the numbering lock are
    // asked for a given company.
    if (Campo(q, "CODIGO_EMPRESA").IsNull())
        recusa(u"Preencha o campo código da empresa."_s, ui::MsgDlgType::Warning, focoEmpresa);
    // a. Not over an active employment of the partner in the company.
    if (sobreEmprego())
        recusa(u"O Funcionário: %1 - %2 já cadastrado para empresa %3 - %4!"_s.arg(Campo(q, "CODIGO_FUNCIONARIO").AsString(),
                                                                                  Campo(q, "NOME").AsString())
                   .arg(empresa)
                   .arg(Campo(q, "RAZAO_SOCIAL_EMPRESA").AsString()),
               ui::MsgDlgType::Information, focoEmpresa);
    // b. The numeric reference belongs to one partner (an empty one is no one's: as written, 0 against
    // 0, every third party without a reference would be refused once another staff row had none).
    {
        // Gives an empty list when the number is free or belongs to this same partner; otherwise
        // the first two entries name the holder in the message.
        const QStringList outro =
            staff::ReferenciaDeOutro(Campo(q, "REFERENCIA_NUMERICA").AsInteger(), Campo(q, "ID_ENTIDADE").AsInteger());
        if (!outro.isEmpty())
            recusa(u"A Referência Numérica %1 ,  já está cadastrada para o funcionário: %2 - %3!"_s.arg(
                       Campo(q, "REFERENCIA_NUMERICA").AsString(), outro[0], outro[1]),
                   ui::MsgDlgType::Information, focoEmpresa);
    }
    // c. A driver carries his address and licence when the sales parameters say so.
    const QVariant motorista = ParametroSistema(u"CODIGO_FUNCAO_MOTORISTA"_s);
    // The conditions go from cheap to costly, so the sales parameter is read only when a driver
    // function is configured and the row has that very function. Without a parameter row consulta
    // gives null, toInt gives 0, and nothing is demanded.
    if (!Vazio(motorista) && !Vazio(Valor(q, "CODIGO_FUNCAO")) && Campo(q, "CODIGO_FUNCAO").AsInteger() == motorista.toLongLong() &&
        consulta(u"SELECT OBRIGATORIO_MOTORISTA_CTE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1"_s, {EmpresaAtual()}).toInt() ==
            1) {
        const QString sufixo = u" quando parâmetro Comercial obriga validar os dados do motorista!"_s;
        // No focus is given: the address belongs to the partner and has no field on this form,
        // unlike the licence below.
        if (Vazio(Valor(q, "ENDERECO"))) recusa(u"É obrigatório informar Endereço"_s + sufixo, ui::MsgDlgType::Information);
        if (Vazio(Valor(q, "CNH")))
            recusa(u"É obrigatório informar CNH"_s + sufixo, ui::MsgDlgType::Information,
                   [this] { PageControl1->FocusControl(documentos_->controle(u"edtCNH"_s)); });
    }
    // d, f. Codes to keys (empty when unknown).
    auto chave = [&](const char* id, const char* cod, const QString& tabela, const QString& colunaId, const QString& colunaCodigo) {
        // The user edits codes, the table stores keys. An empty SEFIP code gives an empty key
        // directly; the others are looked up as code 0, so the key ends up empty unless a row with
        // code 0 exists. Civil status code 2, for example, becomes the ID_ESTADO_CIVIL of the row
        // whose CODIGO_ESTADO_CIVIL is 2.
        const QVariant c = Valor(q, cod);
        Campo(q, id).SetValue(Vazio(c) && QString::fromLatin1(id) == u"ID_OCORRENCIA_SEFIP"_s
                                  ? QVariant()
                                  : RetornaCampo(tabela, colunaId, colunaCodigo, {}, Vazio(c) ? QVariant(0) : c));
    };
    chave("ID_OCORRENCIA_SEFIP", "CODIGO_OCORRENCIA_SEFIP", u"KORVA_RH.OCORRENCIA_SEFIP"_s, u"ID_OCORRENCIA_SEFIP"_s,
          u"CODIGO_OCORRENCIA_SEFIP"_s);
    // e. Flags that hang on another.
    auto zeraSe = [&](const char* mestre, const char* dependente) {
        // With the master flag at 0 a filled dependent flag drops to 0: PESO_MANUAL 0 turns
        // OBRIGA_NUMERO_CAIXA_RECEPCAO from 1 to 0. A null dependent stays null, so an unset flag
        // is not turned into a set one.
        if (Campo(q, mestre).AsInteger() == 0 && !Campo(q, dependente).IsNull()) Campo(q, dependente).SetAsInteger(0);
    };
    zeraSe("PERMITE_ESTORNAR_PRODUCAO", "ESTORNAR_PRODUCAO_LEITOR");
    zeraSe("PERMITE_ESTORNAR_PRODUCAO", "ESTORNAR_PRODUCAO_MANUAL");
    zeraSe("PERMITE_EXCLUIR_DISTRIB_FIN", "ALTERAR_DISTRIBUICAO");
    zeraSe("PESO_MANUAL", "OBRIGA_NUMERO_CAIXA_RECEPCAO");
    zeraSe("PERMITE_ALTERAR_LOTE_IMP_EQTA", "SOLICITA_SENHA_ALTERA_LOTE");
    // CODIGO_FPAS has no field on the tabs; it comes from the query, empresaSaiu or fpasDaEmpresa,
    // and this is where it becomes the stored key.
    chave("ID_FPAS", "CODIGO_FPAS", u"KORVA_RH.FPAS"_s, u"ID_FPAS"_s, u"CODIGO_FPAS"_s);
    chave("ID_ESTADO_CIVIL", "CODIGO_ESTADO_CIVIL", u"KORVA_RH.ESTADO_CIVIL"_s, u"ID_ESTADO_CIVIL"_s, u"CODIGO_ESTADO_CIVIL"_s);
    chave("ID_NACIONALIDADE", "CODIGO_NACIONALIDADE", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s, u"CODIGO_NACIONALIDADE"_s);
    // The parents' codes are looked up in the same table as the person's, each from its own alias
    // into its own key.
    chave("ID_NACIONALIDADE_PAI", "CODIGO_NACIONALIDADE_PAI", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s,
          u"CODIGO_NACIONALIDADE"_s);
    chave("ID_NACIONALIDADE_MAE", "CODIGO_NACIONALIDADE_MAE", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s,
          u"CODIGO_NACIONALIDADE"_s);
    chave("ID_COR_RACA", "CODIGO_COR_RACA", u"KORVA_RH.COR_RACA"_s, u"ID_COR_RACA"_s, u"CODIGO_COR_RACA"_s);
    chave("ID_VINCULO_EMPREGATICIO", "CODIGO_VINCULO_EMPREGATICIO", u"KORVA_RH.VINCULO_EMPREGATICIO"_s, u"ID_VINCULO_EMPREGATICIO"_s,
          u"CODIGO_VINCULO_EMPREGATICIO"_s);
    chave("ID_GRAU_INSTRUCAO", "CODIGO_GRAU_INSTRUCAO", u"KORVA_RH.GRAU_INSTRUCAO"_s, u"ID_GRAU_INSTRUCAO"_s,
          u"CODIGO_GRAU_INSTRUCAO"_s);
    // g. A deficiency has its type.
    if (Campo(q, "DEFICIENTE_FISICO").AsInteger() == 0) {
        // Without the tick the type list is hidden, so a type left from before is removed here,
        // where the user could not see it.
        if (!Campo(q, "TIPO_DEFICIENCIA").IsNull()) Campo(q, "TIPO_DEFICIENCIA").Clear();
    } else if (Vazio(Valor(q, "TIPO_DEFICIENCIA"))) {
        recusa(u"Informar o Tipo da Deficiência !"_s, ui::MsgDlgType::Information,
               [this] { PageControl1->FocusControl(deficiencia_->controle(u"cbTipoDeficiencia"_s)); });
    }
    // h. The PIS check digit.
    const QString pis = Campo(q, "NUMERO_PIS").AsString().trimmed();
    // An empty number is accepted. Otherwise the database function decides, and 0, which is also
    // what a missing result turns into, means refused.
    if (!pis.isEmpty() && consulta(u"SELECT KORVA.VALIDA_PIS(:1) RESULT FROM DUAL"_s, {pis}).toInt() == 0)
        recusa(u"Número do PIS/PASEP Inválido!"_s, ui::MsgDlgType::Error,
               [this] { PageControl1->FocusControl(documentos_->controle(u"edtPis"_s)); });
    // i.
    if (Campo(q, "CANCELAR_ORDEM_COMPRA_GADO").IsNull()) Campo(q, "CANCELAR_ORDEM_COMPRA_GADO").SetAsInteger(Campo(q, "CANCELAR_OC_GADO").AsInteger());
    // j. A vehicle owner names his mother.
    if (Vazio(Valor(q, "NOME_MAE")) && proprietario())
        recusa(u"É Necessário Informar o Nome da Mãe!"_s, ui::MsgDlgType::Error,
               [this] { PageControl1->FocusControl(pessoais_->controle(u"edtNomeMae"_s)); });
    // k. The insurer exists.
    const QVariant seguradora = Valor(q, "ID_SEGURADORA");
    // An empty insurer passes. The field stores the key itself, so this search is what keeps a
    // typed number without a matching insurer out of the row.
    if (!Vazio(seguradora) && RetornaCampo(u"KORVA_FIS.SEGURADORA"_s, u"ID_SEGURADORA"_s, u"ID_SEGURADORA"_s, {}, seguradora).isNull())
        recusa(u"ATENÇÃO! Seguradora não localizada. Por favor verifique."_s, ui::MsgDlgType::Error);
}

bool TF_Entidade2_Terceiro::proprietario()
{
    // Asks again at each call, by the partner's document, so a registration made meanwhile counts.
    // The query wants a stored staff row as well: at the first save of a person who has none yet
    // the answer is no, and the mother's name is not demanded.
    Q_Proprietario.Close();
    Q_Proprietario.ParamByName(u"cpf_cnpj"_s).SetAsString(Campo(Hub().qryEntidade, "CPF_CNPJ").AsString());
    Q_Proprietario.Open();
    return !Q_Proprietario.IsEmpty();
}

void TF_Entidade2_Terceiro::empresaSaiu()
{
    auto& q = qryFuncionario;
    // Acts only on a row in edit with a company filled in, so looking a company up while viewing
    // changes nothing.
    if (!Editando(q) || Vazio(Valor(q, "CODIGO_EMPRESA"))) return;
    // With payroll in use the company's FPAS replaces the one in the row, and is emptied when the
    // company has none. This differs from fpasDaEmpresa, which fills an empty one and never
    // overwrites.
    if (ParametroSistema(u"UTILIZA_FOLHA_PAGAMENTO"_s).toInt() == 1) {
        db::Query f;
        f.SQL().SetText(kTag + u" SELECT F.CODIGO_FPAS, F.DESCRICAO FROM KORVA_RH.PARAMETRO_FOLHA P"
                               " JOIN KORVA_RH.FPAS F ON F.ID_FPAS = P.ID_FPAS WHERE P.CODIGO_EMPRESA = :1"_s);
        f.ParamAt(0).SetValue(Valor(q, "CODIGO_EMPRESA"));
        f.Open();
        Campo(q, "CODIGO_FPAS").SetValue(f.IsEmpty() ? QVariant() : Valor(f, "CODIGO_FPAS"));
        Campo(q, "DESCRICAO_FPAS").SetValue(f.IsEmpty() ? QVariant() : Valor(f, "DESCRICAO"));
    }
    // True for a new row, or when the company differs from the one stored. Only then, and only in
    // mode "R", is a new number drawn; choosing the stored company again on an unchanged row keeps
    // its number.
    const bool trocou = q.State() == db::DataSetState::Insert || Valor(q, "CODIGO_EMPRESA") != Campo(q, "CODIGO_EMPRESA").OldValue();
    if (trocou && staff::ModoCodigoRe() == u"R"_s)
        Campo(q, "CODIGO_RE").SetAsInteger(staff::ProximoCodigoRe(Campo(q, "CODIGO_EMPRESA").AsInteger()));
}

// An empty FPAS takes the company's, whatever the payroll setting.
void TF_Entidade2_Terceiro::fpasDaEmpresa()
{
    auto& q = qryFuncionario;
    // Leaves when there is no row, when the FPAS is already filled or when there is no company to
    // take it from.
    if (!q.Active() || (q.IsEmpty() && !Editando(q)) || !Vazio(Valor(q, "CODIGO_FPAS")) || Vazio(Valor(q, "CODIGO_EMPRESA"))) return;
    db::Query f;
    f.SQL().SetText(kTag + u" SELECT F.CODIGO_FPAS, F.DESCRICAO FROM KORVA_RH.PARAMETRO_FOLHA P"
                           " JOIN KORVA_RH.FPAS F ON F.ID_FPAS = P.ID_FPAS WHERE P.CODIGO_EMPRESA = :1"_s);
    f.ParamAt(0).SetValue(Valor(q, "CODIGO_EMPRESA"));
    f.Open();
    // When the hub is not active the row is not put into edit, so merely viewing it does not
    // change it.
    if (f.IsEmpty() || !Hub().Ativa()) return;
    // May turn a row that was only being looked at into an edited one; FormShow therefore decides
    // on the save button after this has run.
    if (!Editando(q)) q.Edit();
    Campo(q, "CODIGO_FPAS").SetValue(Valor(f, "CODIGO_FPAS"));
    Campo(q, "DESCRICAO_FPAS").SetValue(Valor(f, "DESCRICAO"));
}

void TF_Entidade2_Terceiro::pisSaiu()
{
    const QString pis = Valor(qryFuncionario, "NUMERO_PIS").toString().trimmed();
    // An empty number is left alone, and any result other than 0 counts as valid.
    if (pis.isEmpty() || consulta(u"SELECT KORVA.VALIDA_PIS(:1) RESULT FROM DUAL"_s, {pis}).toInt() != 0) return;
    ui::Dialogs::MessageDlg(u"Número do PIS/PASEP Inválido!"_s, ui::MsgDlgType::Error, ui::mbOK);
    // Sends the user back to the field to correct it. The typed number stays in the row until
    // then.
    documentos_->controle(u"edtPis"_s)->setFocus();
}

void TF_Entidade2_Terceiro::deficiencia()
{
    // A closed dataset counts as no deficiency, so the type list stays hidden until there is a row
    // to read the flag from.
    const bool sim = qryFuncionario.Active() && Campo(qryFuncionario, "DEFICIENTE_FISICO").AsInteger() != 0;
    if (QWidget* w = deficiencia_->controle(u"cbTipoDeficiencia"_s)) w->setVisible(sim);
    if (QWidget* l = deficiencia_->rotulo(u"cbTipoDeficiencia"_s)) l->setVisible(sim);
}

void TF_Entidade2_Terceiro::AtualizaGrava()
{
    // A dismissed row leaves the button as it was.
    if (qryFuncionario.Active() && !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) return;
    TF_Entidade2_Papel::AtualizaGrava();
}

// Prepares the screen for the row the base has opened. The photo and the FPAS come first, then the
// state of the controls, then the detail lists, and the save button last, because the earlier
// steps can edit the row.
void TF_Entidade2_Terceiro::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    PageControl1->SetActivePage(TS_DadosPessoais);
    CarregaFoto();
    fpasDaEmpresa();
    TEntidade e;
    Hub().PegaDadosEntidade(e);
    // Still correct after fpasDaEmpresa, which calls Edit only on a row that is not already being
    // edited and so leaves a new one in its insert state.
    const bool nova = qryFuncionario.State() == db::DataSetState::Insert;
    // A new row is titled with the partner's code, a stored one with its staff code.
    SetCaption(nova ? u"Terceiro: %1 - %2"_s.arg(e.CodigoEntidade).arg(e.Nome)
                    : u"Terceiro: %1 - %2"_s.arg(Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsString(),
                                                 Campo(qryFuncionario, "NOME").AsString()));
    // The check box calls this when clicked; a row just opened needs the type list set without a
    // click.
    deficiencia();
    if (auto* c = pessoais_->codificado(u"edtEmpresa"_s)) {
        // The company can be chosen only while the row is new and the hub active. B_GravaClick
        // closes the field again once the row has been stored.
        Habilita(c->Edit, nova && Hub().Ativa());
        Habilita(c->Botao, nova && Hub().Ativa());
        if (nova && Hub().Ativa() && c->Edit->isVisible()) c->Edit->setFocus();
    }
    // The groups give all their controls, and the look-up by name answers null for those that are
    // not coded; only the coded ones refresh their descriptions.
    for (LinhasCampos* l : {pessoais_.get(), documentos_.get(), identificacao_.get()})
        for (QWidget* w : l->ordem())
            if (CampoCodificado* c = l->codificado(w->objectName())) c->Atualiza();
    // For a new row this key is not stored yet, so the lists open empty. The history is asked by
    // partner, not by staff key.
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
    reabre(qryFuncDependente, "CODIGO_FUNCIONARIO", codigo());
    reabre(qryFuncEmpresa, "CODIGO_FUNCIONARIO", codigo());
    reabre(Q_Historico, "ID_ENTIDADE", e.ID);
    // Enabled only when the row is in edit and something in it has changed. With an inactive hub
    // the button keeps the state it already had.
    if (Hub().Ativa()) B_Grava->setEnabled(Editando(qryFuncionario) && qryFuncionario.Modified());
}

void TF_Entidade2_Terceiro::B_GravaClick(QObject*)
{
    // A refused save ends here, with the form open and the company still selectable.
    if (!GravaForma(*this)) return;
    if (auto* c = pessoais_->codificado(u"edtEmpresa"_s)) {
        Habilita(c->Edit, false);
        Habilita(c->Botao, false);
    }
    SetModalResult(ui::mrOk);
}

void TF_Entidade2_Terceiro::FormCloseQuery(bool& canClose)
{
    // What is typed in the field left last counts as a change.
    if (ModalResult() != ui::mrOk) SetActiveControl(nullptr);
    if (qryFuncionario.Active() && !Vazio(Valor(qryFuncionario, "DATA_DEMISSAO"))) {
        // The row of a dismissed person is put back as it was, without asking, and canClose is
        // left untouched so the form can close.
        qryFuncionario.Cancel();
        return;
    }
    TF_Entidade2_Papel::FormCloseQuery(canClose);
}

void TF_Entidade2_Terceiro::FormClose(ui::CloseAction& action)
{
    TF_Entidade2_Papel::FormClose(action);
    avisaReferencias();
    // Goes back to the first tab, so the form does not reappear on the one left last.
    PageControl1->setCurrentIndex(0);
    qryFuncEmpresa.Close();
}

// A vehicle owner needs a personal and a commercial reference; the form closes all the same.
void TF_Entidade2_Terceiro::avisaReferencias()
{
    if (!proprietario()) return;
    // Read again from the database, so that only stored references count.
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
    bool pessoal = false, comercial = false;
    // Goes through all the references, since one of each kind may stand anywhere in the list. Two
    // personal ones bring the commercial warning alone; an empty list brings both warnings.
    for (qryReferencias.First(); !qryReferencias.Eof(); qryReferencias.Next()) {
        pessoal = pessoal || Campo(qryReferencias, "REFERENCIA").AsString() == u"P"_s;
        comercial = comercial || Campo(qryReferencias, "REFERENCIA").AsString() == u"C"_s;
    }
    if (!pessoal)
        ui::Dialogs::MessageDlg(u"É Necessário Informar uma Referência do Tipo Pessoal na Aba Referências!"_s, ui::MsgDlgType::Error,
                                ui::mbOK);
    if (!comercial)
        ui::Dialogs::MessageDlg(u"É Necessário Informar uma Referência do Tipo Comercial na Aba Referências!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
}

// False tells the caller to stop. The details carry the staff key, so the main row has to be
// stored before any of them is added.
bool TF_Entidade2_Terceiro::GravaAntes() { return GravaLinhaAntes(*this, qryFuncionario); }

void TF_Entidade2_Terceiro::GeraReferencia()
{
    // The first gap of the stored references (all kinds and companies).
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT REFERENCIA_NUMERICA FROM KORVA_RH.FUNCIONARIO WHERE REFERENCIA_NUMERICA IS NOT NULL"
                           " ORDER BY REFERENCIA_NUMERICA"_s);
    q.Open();
    qint64 i = 1;
    // Walks the ordered numbers while they match the count: 1, 2, 4 stops at the third and gives
    // 3; 1, 2, 3 runs to the end and gives 4; no numbers at all give 1.
    for (; !q.Eof() && q.Fields(0).AsInteger() == i; q.Next()) ++i;
    // The number can only be put into a row in edit, so an empty dataset gets a new row and a
    // stored one is opened for editing.
    if (!Editando(qryFuncionario)) {
        if (qryFuncionario.IsEmpty()) qryFuncionario.Insert();
        else qryFuncionario.Edit();
    }
    // The number is proposed, not reserved: another user may take it before this row is saved, and
    // so the reference is checked again under the lock.
    Campo(qryFuncionario, "REFERENCIA_NUMERICA").SetAsInteger(i);
    if (QWidget* w = pessoais_->controle(u"edtReferencia"_s)) w->setFocus();
}

// ---- references ------------------------------------------------------------------------

void TF_Entidade2_Terceiro::AdicionaReferencia()
{
    // The button's state is tested here as well, because the action can be called by other routes
    // than the button. The save is tried last, so a disabled action saves nothing.
    if (!B_AdicionaReferencia->isEnabled() || !GravaAntes()) return;
    // Saving may just have given the person a row and a key, so the list is opened for that key
    // before the new reference is put into it.
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
    Referencias->NovoRegistro(qryReferencias);
    // Reopened after the dialog to show what was stored. The list is ordered by key, so the
    // reference just added is looked for at the end.
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
    qryReferencias.Last();
}

void TF_Entidade2_Terceiro::ModificaReferencia()
{
    if (!B_ModificaReferencia->isEnabled() || qryReferencias.IsEmpty() || !GravaAntes()) return;
    // Kept before the dialog opens, since reopening the list puts the cursor back at the start.
    const QVariant atual = Valor(qryReferencias, "ID_FUNCIONARIO_REFERENCIA");
    Referencias->AlteraRegistro(qryReferencias);
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
    qryReferencias.Locate(u"ID_FUNCIONARIO_REFERENCIA"_s, atual);
}

void TF_Entidade2_Terceiro::ExcluiReferencia()
{
    if (!B_ExcluiReferencia->isEnabled()) return;
    // Drops an unfinished entry first; otherwise a row being inserted could make an empty list
    // look as if it had something to delete.
    qryReferencias.Cancel();
    if (qryReferencias.IsEmpty()) return;
    Referencias->ExcluiRegistro(qryReferencias, true);
    reabre(qryReferencias, "CODIGO_FUNCIONARIO", codigo());
}

// ---- dependants and companies ------------------------------------------------------------

void TF_Entidade2_Terceiro::AtualizaGridDependente(qint64 id)
{
    reabre(qryFuncDependente, "CODIGO_FUNCIONARIO", codigo());
    // When the given key is not in the list, as with the -1 passed after a deletion, the cursor
    // goes to the last row.
    if (!qryFuncDependente.Locate(u"ID_DEPENDENTE"_s, id)) qryFuncDependente.Last();
}

void TF_Entidade2_Terceiro::AtualizaGridEmpresa(qint64 seq)
{
    reabre(qryFuncEmpresa, "CODIGO_FUNCIONARIO", codigo());
    // Works as the dependants' list does: the wanted company, or else the last one.
    if (!qryFuncEmpresa.Locate(u"SEQUENCIAL_FUNCIONARIO_EMPRESA"_s, seq)) qryFuncEmpresa.Last();
}

void TF_Entidade2_Terceiro::AdicionaDependente()
{
    if (!B_AdicionaDependente->isEnabled() || !GravaAntes()) return;
    // Without a dependant's key the dialog is opened for a new one; ModificaDependente passes the
    // key of the row under the cursor.
    AbreDependente(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger());
}

void TF_Entidade2_Terceiro::ModificaDependente()
{
    // An empty list is ruled out before the save, so asking to change nothing does not store the
    // main row.
    if (!B_ModificaDependente->isEnabled() || qryFuncDependente.IsEmpty() || !GravaAntes()) return;
    AbreDependente(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger(),
                   Campo(qryFuncDependente, "ID_DEPENDENTE").AsInteger());
}

void TF_Entidade2_Terceiro::ExcluiDependente()
{
    if (!B_ExcluiDependente->isEnabled() || qryFuncDependente.IsEmpty()) return;
    try {
        // The namespace must be written out: inside the class the plain name would find this very
        // method, which takes no arguments.
        partners::ExcluiDependente(qryFuncDependente, kTag);
    } catch (...) {
        // The list is read again after a failure too, so that a row the database kept does not
        // stay missing from the grid. The error then goes on to the caller.
        AtualizaGridDependente(-1);
        throw;
    }
    AtualizaGridDependente(-1);
}

void TF_Entidade2_Terceiro::AdicionaEmpresa()
{
    // Reached from the history grid's menu, which has no button whose state could be asked.
    if (!GravaAntes()) return;
    AbreEmpresa(this, *this, Campo(qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger());
}

void TF_Entidade2_Terceiro::ExcluiEmpresa()
{
    if (!qryFuncEmpresa.Active() || qryFuncEmpresa.IsEmpty()) return;
    try {
        // Qualified for the same reason as in ExcluiDependente, with the same refresh on both
        // success and failure.
        partners::ExcluiEmpresa(qryFuncEmpresa, kTag);
    } catch (...) {
        AtualizaGridEmpresa(-1);
        throw;
    }
    AtualizaGridEmpresa(-1);
}

// ---- pictures, photo and signature -----------------------------------------------------

void TF_Entidade2_Terceiro::ReabreFotos()
{
    // Pictures are filed under the partner's code although the column is called ID_FUNCIONARIO;
    // AdicionaFoto writes the same value. Using the staff key in one of the two would make the
    // pictures vanish from the tab.
    reabre(Q_Arquivo, "ID_FUNCIONARIO", Campo(Hub().qryEntidade, "CODIGO_ENTIDADE").Value());
    std::vector<PainelFotos::Foto> fotos;
    // Decoded at about the panel's size: the stored pictures may be phone photos.
    for (Q_Arquivo.First(); !Q_Arquivo.Eof(); Q_Arquivo.Next()) {
        const ImagemLida lida = LeImagemArmazenada(Campo(Q_Arquivo, "ARQUIVO").AsBytes(), u"foto.jpg"_s, 800);
        const QString descricao = Campo(Q_Arquivo, "DESCRICAO").AsString();
        // A picture that cannot be decoded stays in the panel with the reason under its name, so
        // it can still be selected and deleted.
        fotos.push_back({Valor(Q_Arquivo, "ID_FUNCIONARIO_ARQUIVO"), lida.imagem,
                         lida.imagem.isNull() ? descricao + u"\nNão pode ser exibida: "_s + lida.erro : descricao});
    }
    // The loop leaves the cursor past the last row; it is put back on the first before the panel
    // is filled.
    Q_Arquivo.First();
    Fotos->Mostra(std::move(fotos));
}

// Stores one picture as a cached insert. The row is posted to memory, applied to the database and
// then taken out of the cache; an error in any of these steps ends in the handler below.
void TF_Entidade2_Terceiro::AdicionaFoto(const QString& arquivo)
{
    try {
        Q_Arquivo.Insert();
        Campo(Q_Arquivo, "ID_FUNCIONARIO_ARQUIVO").SetAsFloat(ProximoSequencial(u"KORVA_RH.SQ_FUNCIONARIO_ARQUIVO"_s));
        // The folder is dropped and the name kept with its extension, on which the query of this
        // tab filters: a name ending in .JPG is listed, one ending in .png would not be.
        Campo(Q_Arquivo, "DESCRICAO").SetAsString(QFileInfo(arquivo).fileName());
        Campo(Q_Arquivo, "ID_FUNCIONARIO").SetValue(Valor(Hub().qryEntidade, "CODIGO_ENTIDADE"));
        Campo(Q_Arquivo, "DATA_CRIACAO").SetAsDateTime(DataHoraServidor());
        CarregaImagemCampo(Q_Arquivo, u"ARQUIVO"_s, arquivo);
        Q_Arquivo.Post();
        Q_Arquivo.ApplyUpdates();
        Q_Arquivo.CommitUpdates();
    } catch (const platform::Error& e) {
        // Takes the half-made row out of the cache, otherwise the next ApplyUpdates would try to
        // write it again.
        Q_Arquivo.CancelUpdates();
        // What is wrong with the file goes under the message.
        ui::Dialogs::MessageDlg(u"Erro ao Carregar Arquivo!\r"_s + e.message(), ui::MsgDlgType::Error, ui::mbOK);
    }
    // Reached after success and after failure, so the panel matches the database in both cases.
    ReabreFotos();
}

void TF_Entidade2_Terceiro::ExcluiFoto()
{
    // Beyond the button's state, a picture must really be selected in the panel, since the dataset
    // has a current row even when the panel has no selection.
    if (!B_ExcluiFoto->isEnabled() || !Q_Arquivo.Active() || Q_Arquivo.IsEmpty() || Fotos->Atual().isNull()) return;
    // Delete works on the row under the cursor, so the cursor is first placed on the selected
    // picture.
    Q_Arquivo.Locate(u"ID_FUNCIONARIO_ARQUIVO"_s, Fotos->Atual());
    if (ui::Dialogs::MessageDlg(u"Deseja excluir o arquivo?"_s, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mrYes) return;
    Q_Arquivo.Delete();
    // Without this the deletion would stay in the cache, and the picture would be back at the next
    // opening.
    Q_Arquivo.ApplyUpdates();
    Q_Arquivo.CommitUpdates();
    ReabreFotos();
}

void TF_Entidade2_Terceiro::AbreFoto()
{
    if (!Q_Arquivo.Active() || Q_Arquivo.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"Não há foto a ser exbida, cadastre ao menos uma!"_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // Stored as JPEG whatever the file was: the copy is named for what it holds.
    QString nome = QFileInfo(Campo(Q_Arquivo, "DESCRICAO").AsString().trimmed()).fileName();
    // The name "Praia.BMP" loses its last four characters and becomes "Praia.jpg"; other names are
    // kept. With the old ending, the program that opens the copy would expect another format.
    if (nome.endsWith(u".bmp"_s, Qt::CaseInsensitive)) nome = nome.left(nome.size() - 4) + u".jpg"_s;
    platform::docs::Documentos d;
    // Limits the copies written here to picture extensions, so a stored name with a different
    // ending does not pass as a picture.
    d.Extensoes = {u".jpg"_s, u".jpeg"_s};
    const QString copia = d.Grava(Campo(Q_Arquivo, "ARQUIVO").AsBytes(), nome);
    // Noted before the copy is opened, so the destructor removes it even if opening fails. The
    // path returned by the opening is noted as well.
    copias_ << copia;
    copias_ << d.Abre(copia);
}

void TF_Entidade2_Terceiro::CarregaFoto()
{
    // A row not yet stored has no photo to read, so the image is left as it is.
    if (!qryFuncionario.Active() || qryFuncionario.IsEmpty()) return;
    staff::MostraFotoGravada(imgFoto, kTag, Valor(qryFuncionario, "CODIGO_FUNCIONARIO"));
}

void TF_Entidade2_Terceiro::CarregaFotoArquivo(const QString& arquivo)
{
    if (!GravaAntes()) return;
    // The photo is stored under the staff key, which exists for certain only after the save above.
    // The picture on the screen changes only when the storing worked.
    if (staff::GravaFoto(kTag, Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), arquivo)) CarregaFoto();
}

void TF_Entidade2_Terceiro::CarregaAssinatura(const QString& arquivo)
{
    // Tested before the row is saved, so an unsuitable file does not cause a save as a side
    // effect.
    if (!staff::AssinaturaAceita(arquivo)) {
        ui::Dialogs::MessageDlg(u" Arquivo Bitmap(bmp) inválido! "_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    if (!GravaAntes()) return;
    // Shows what the storing returned rather than the chosen file, so the screen follows the
    // result of that step.
    staff::MostraAssinatura(imgAssinatura, staff::GravaAssinatura(kTag, Valor(qryFuncionario, "CODIGO_FUNCIONARIO"), arquivo));
}

// ---- the reference dialog ------------------------------------------------------------------

TF_Entidade2_Funcionario_Referencias::TF_Entidade2_Funcionario_Referencias(TF_Entidade2_Terceiro& terceiro) : TF_DetailGrid5(&terceiro)
{
    setObjectName(u"F_Entidade2_Funcionario_Referencias"_s);
    SetCaption(u"Detalhes da Referência"_s);
    F_Entidade2_Funcionario_Referencias = this;
    // The fields are bound to the list's own data source, so the dialog edits the current row of
    // that list. The code is read-only because the sequence gives it when the row is created.
    Campos = std::make_unique<LinhasCampos>(Client(), &terceiro.DS_Referencias, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_FUNCIONARIO_REFERENCIA"_s, .nome = u"edtCodigo"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Tipo de Referência"_s, .campo = u"REFERENCIA"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgReferencia"_s,
         .itens = {u"Pessoal"_s, u"Comercial"_s}, .valores = {u"P"_s, u"C"_s}, .colunas = 2},
        {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"edtNome"_s, .tamanho = 100},
        {.rotulo = u"Telefones"_s, .campo = u"FONE1"_s, .nome = u"edtFone1"_s, .largura = 130, .tamanho = 20, .caixa = Caixa::Maiusculas},
        {.campo = u"FONE2"_s, .nome = u"edtFone2"_s, .largura = 130, .tamanho = 20, .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"mmObservacao"_s, .tamanho = 2000},
    });
    // If the fields were laid out directly on the client area, their layout is already in place
    // and must not be added to it a second time.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    // The type is named as the first field because the code above it cannot be edited.
    FirstTabField = Campos->controle(u"rgReferencia"_s);
    resize(520, 300);
}

TF_Entidade2_Funcionario_Referencias::~TF_Entidade2_Funcionario_Referencias()
{
    // Another dialog may have taken over the pointer meanwhile; in that case it is left alone.
    if (F_Entidade2_Funcionario_Referencias == this) F_Entidade2_Funcionario_Referencias = nullptr;
}

// The 10 must match the number given to the base in the constructor and the role code required by
// sqlTerceiro.
void RegistraTerceiro() { RegistraPapel(10, AbreFormulario<TF_Entidade2_Terceiro>()); }

} // namespace korva::partners
