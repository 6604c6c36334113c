#pragma once

#include <QDateTime>
#include <QString>

// The local copy of the official NCM table (KORVA_FIS.NCM_WS), fed from the
// fiscal web service: the request, the reading of its reply and the storing
// of what changed.
namespace korva::fiscal {

// The address after the configured base, the fixed account of the Basic
// authentication and the installation setting holding its password.
inline constexpr const char* kRotaNcm = "/datasnap/rest/TVelmorraFiscal/NCM/atualizados";
inline constexpr const char* kUsuarioFiscal = "VelmorraDesktopApplication";
inline constexpr const char* kSenhaFiscal = "fiscal/password";

// Asks the service for the NCM records. status is "OK" when a 2xx reply came
// (body: its text, read as UTF-8); otherwise the reason, already shown to the
// user as a warning, and an empty body. A configuration the module cannot read
// raises.
void ConsultaNcmWebService(QString& corpo, QString& status);

// Checks the whole reply, then stores each records array (new NCMs whole,
// known ones their validity, consumer fields and stamp) in a transaction of
// its own; an array whose first record carries the stored latest stamp and
// whose size is the number of rows with that stamp is skipped. A reply that
// does not read shows "Erro ao ler o arquivo json." and raises; nothing of it
// is written. A database failure raises too; arrays stored before it stay.
// Returns the number of records written.
int GravaNcmWebService(const QString& corpo);

// "yyyy-mm-dd hh:nn:ss" as a date and time; "null" (or the JSON null) is no
// date (a null value). Another layout raises.
QDateTime ConverteDataJson(const QString& texto);

// The latest update stamp stored and the number of rows that carry it
// (a null date and 0 on an empty table).
QDateTime DataUltimaAtualizacaoNcm(int& quantos);

} // namespace korva::fiscal
