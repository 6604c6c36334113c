#pragma once

#include "platform/db/DataSet.h"

#include <QChar>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class QWidget;

// Free routines the screens use to detect unsaved changes, keep a user's
// check-box choices per screen, store a picture in a BLOB field, check a state
// registration, validate e-mail addresses, and handle text and numbers for
// fixed-width printing. No state of their own.
namespace korva::framework {

using platform::db::DataSet;

// The current row has unsaved changes: in edit state a field whose text differs
// from its old text, in insert state a field that is not Null (so defaults
// count); a BLOB field when its bytes differ from the old ones. False for no
// dataset, a closed or an empty one.
bool RegistroAlterado(const DataSet* Query);

// Every occurrence of Procura, left to right, replaced by Novo; the inserted
// text is not scanned again. An empty Procura gives Texto.
QString SubstituiTexto(const QString& Texto, const QString& Procura, const QString& Novo);

// The state-registration checker's answer (1 = not valid); 0 for exactly
// "ISENTO". Dots are removed before the check.
int ValidaInscricaoEstadual(const QString& Inscricao, const QString& UF);

// The user's temporary folder, ending with the path separator.
QString DiretorioTemporario();

// Stores the picture file Arquivo as JPEG bytes in the BLOB field Campo, only
// when DataSet is in edit or insert state. A ".BMP" file (any case) is encoded
// at libjpeg's default quality; any other file must be a JPEG and is stored as
// it is. Raises when the file cannot be read or is not such a picture.
void CarregaImagemCampo(DataSet& DataSet, const QString& Campo, const QString& Arquivo);

// A stored picture by the file name kept beside it: a bitmap when the name
// holds "BMP" (any case), else a JPEG (read by libjpeg). A null image when
// the bytes are empty or not such a picture.
QImage ImagemArmazenada(const QByteArray& Bytes, const QString& NomeArquivo);

// A file filter written "Bitmaps (*.bmp)|*.bmp|Jpg (*.jpg)|*.jpg" as the file
// dialogs take it: "Bitmaps (*.bmp);;Jpg (*.jpg)".
QString FiltroArquivos(const QString& Filtro);

// Every character is an ASCII letter, a digit, "_", "-" or "."; empty is valid.
bool IdentificadorValido(const QString& Texto);

// An empty address is valid; otherwise one "@" with a plain local part and a
// domain of 5 or more characters with a dot followed by at least two.
bool EmailValido(const QString& Email);

QVariant Se(bool Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso);

// The check boxes found depth first inside Grupo, kept per database user and
// form (Formulario) as INI text: one section per box, key "Checked".
void GravaPreferenciaUsuario(const QString& Formulario, QWidget* Grupo);
void CarregaPreferenciaUsuario(const QString& Formulario, QWidget* Grupo);

// The text's UTF-16 code units, low byte first, as upper-case hex: "A" is
// "4100". HexParaTexto is the inverse; it stops at the first pair that is not
// hexadecimal and ignores an odd trailing digit and an odd trailing byte.
QString TextoParaHex(const QString& Texto);
QString HexParaTexto(const QString& Hex);

QString SoNumeros(const QString& Texto);

// No value, or only blanks.
inline bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// Fixed-width text. Only the space counts as a blank; padding is counted on
// the untrimmed length and a longer text is not cut.
QString AlinhaDireita(const QString& Texto, int Tamanho);
QString AlinhaEsquerda(const QString& Texto, int Tamanho);
QString TrimTotal(const QString& Texto);
QString TrimEsquerda(const QString& Texto);
QString TrimDireita(const QString& Texto);
QString Replica(QChar Caractere, int Quantidade);

// The number in Texto with the module's decimal comma, thousands dots
// dropped; Padrao when it does not convert.
double TextoParaNumero(const QString& Texto, double Padrao);

// Valor rounded to Casas decimals, halves to even; the power of ten is taken
// in single precision.
double Arredonda(quint8 Casas, double Valor);

} // namespace korva::framework
