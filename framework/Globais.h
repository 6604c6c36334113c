#pragma once

#include "platform/db/Param.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The routines every screen uses to read single values, draw sequence numbers,
// read the configuration, learn the company and the user. Each runs its own
// short query on "Data_Base", inside whatever transaction the caller has open.
// Table, column, sequence names and conditions are SQL written by the calling
// code; values always travel as bound parameters.
namespace korva::framework {

using platform::db::Params;
using platform::db::Query;

QVariant RetornaCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                      const QString& Condicao, const QVariant& Valor);
std::unique_ptr<Params> RetornaCampos(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                                      const QString& Condicao, const QVariant& Valor);
QVariant ParametroSistema(const QString& Coluna);
QVariant EmpresaAtual();
double ProximoSequencial(const QString& NomeSequence);
QString UsuarioBanco();
QDateTime DataHoraServidor();
QString NomeEmpresa(double Codigo);
std::optional<QImage> LogotipoEmpresa();
QString RamoAtividadeEmpresa(double Codigo);
bool UsuarioPossuiRole(const QString& Role);
bool PermissaoAcao(const QString& Acao, const QString& Formulario);
void LimpaClausulaIn(int Chave);
void GravaClausulaIn(int Chave, const QVariant& Valor);
bool CategoriaPedidoAtiva(double Sequencial);
double LayoutExportacaoAtivo(double Id);
int EntidadeAtiva(double IdEntidade);
bool RecursoApiHabilitado(const QString& NomeApi, const QString& NomeRecurso);
Query* AbreConsulta(std::unique_ptr<Query>& query, const QString& SQL);

} // namespace korva::framework
