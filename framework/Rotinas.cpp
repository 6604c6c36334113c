#include "framework/Rotinas.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/inscricao/InscricaoEstadual.h"
#include "platform/ui/Controls.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QStringList>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::framework {

using platform::Error;
using platform::VarIsNull;
using platform::VarToStr;
using platform::db::DataSetState;
using platform::db::FieldType;
using platform::db::Query;

namespace {

const QString kDataBase = QStringLiteral("data_base");

// ---------------------------------------------------------------- JPEG ----

// What libjpeg reports instead of ending the process.
struct JpegFailure {
    QString message;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    throw JpegFailure{QString::fromLocal8Bit(text)};
}

// Warnings (a corrupt but readable stream) are not the user's business.
void jpegQuiet(j_common_ptr) {}

void installErrorManager(jpeg_error_mgr& manager)
{
    jpeg_std_error(&manager);
    manager.error_exit = jpegErrorExit;
    manager.output_message = jpegQuiet;
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    Decompressor()
    {
        installErrorManager(errors);
        cinfo.err = &errors;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// A destination that appends to a QByteArray, so nothing leaks when the
// encoder fails half way (libjpeg's own memory destination would).
struct ByteArrayDestination {
    jpeg_destination_mgr pub{};
    QByteArray* out = nullptr;
    JOCTET buffer[16384];

    static ByteArrayDestination& of(j_compress_ptr cinfo) { return *reinterpret_cast<ByteArrayDestination*>(cinfo->dest); }
    static void init(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        d.pub.next_output_byte = d.buffer;
        d.pub.free_in_buffer = sizeof d.buffer;
    }
    static boolean empty(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        d.out->append(reinterpret_cast<const char*>(d.buffer), qsizetype(sizeof d.buffer));
        d.pub.next_output_byte = d.buffer;
        d.pub.free_in_buffer = sizeof d.buffer;
        return TRUE;
    }
    static void term(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        d.out->append(reinterpret_cast<const char*>(d.buffer), qsizetype(sizeof d.buffer - d.pub.free_in_buffer));
    }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    ByteArrayDestination destination;
    explicit Compressor(QByteArray& out)
    {
        installErrorManager(errors);
        cinfo.err = &errors;
        jpeg_create_compress(&cinfo);
        destination.out = &out;
        destination.pub.init_destination = ByteArrayDestination::init;
        destination.pub.empty_output_buffer = ByteArrayDestination::empty;
        destination.pub.term_destination = ByteArrayDestination::term;
        cinfo.dest = &destination.pub; // pub is the first member
    }
    ~Compressor() { jpeg_destroy_compress(&cinfo); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Raises JpegFailure when the bytes do not start a readable JPEG image.
void readJpegHeader(const QByteArray& bytes)
{
    Decompressor d;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.cinfo, TRUE);
}

// The JPEG bytes as an image; raises JpegFailure when they are none.
QImage decodeJpeg(const QByteArray& bytes)
{
    Decompressor d;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.cinfo);
    QImage image(int(d.cinfo.output_width), int(d.cinfo.output_height), QImage::Format_RGB888);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(d.cinfo.output_scanline));
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return image;
}

// libjpeg's defaults, quality 75 among them.
QByteArray encodeJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    Compressor c(out);
    c.cinfo.image_width = JDIMENSION(rgb.width());
    c.cinfo.image_height = JDIMENSION(rgb.height());
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.cinfo.next_scanline)));
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(path), file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(path), file.errorString());
    return bytes;
}

// ---------------------------------------------------------- preferences ----

void collectCheckBoxes(const QWidget* parent, std::vector<QCheckBox*>& boxes)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        collectCheckBoxes(widget, boxes);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) boxes.push_back(box);
    }
}

std::vector<QCheckBox*> checkBoxesOf(const QWidget* group)
{
    std::vector<QCheckBox*> boxes;
    if (group) collectCheckBoxes(group, boxes);
    // A box without a name has no section of its own.
    std::erase_if(boxes, [](const QCheckBox* b) { return b->objectName().isEmpty(); });
    return boxes;
}

const QString kChecked = QStringLiteral("Checked");

// INI sections, as the classic in-memory INI file writes them: names without
// regard to case, a second write to a section replaces its value.
QByteArray iniText(const std::vector<QCheckBox*>& boxes)
{
    QStringList order;
    QHash<QString, QString> names, values;
    for (const QCheckBox* box : boxes) {
        const QString key = box->objectName().toUpper();
        if (!names.contains(key)) {
            order << key;
            names.insert(key, box->objectName());
        }
        values.insert(key, box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    }
    QString text;
    for (const QString& key : order)
        text += QLatin1Char('[') + names.value(key) + QStringLiteral("]\r\n") + kChecked + QLatin1Char('=') + values.value(key) +
                QStringLiteral("\r\n\r\n");
    return text.toUtf8();
}

// The "Checked" value of each section, read as an INI file is read: the first
// section of a name and the first key of it count; names without regard to case.
QHash<QString, QString> readIni(const QByteArray& bytes)
{
    QHash<QString, QString> checked;
    QHash<QString, bool> seen;
    QString section;
    bool reading = false;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toUpper();
            reading = !seen.contains(section);
            seen.insert(section, true);
            continue;
        }
        if (!reading) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(kChecked, Qt::CaseInsensitive) == 0 && !checked.contains(section))
            checked.insert(section, line.mid(eq + 1).trimmed());
    }
    return checked;
}

// Only letters, digits, "_" and "-": the form's name cannot lead out of the folder.
QString safeFileName(const QString& name)
{
    QString safe;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-') safe += c;
    }
    return safe;
}

// Written for its owner's eyes only. A link or a file of someone else planted
// under the name in a shared folder is refused, never followed or overwritten.
void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    auto fail = [&path](int error) {
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path),
                    QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    };
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) fail(errno);
    struct Closer {
        int fd;
        ~Closer() { if (fd >= 0) ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(errno);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) fail(EPERM);
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, 0) != 0) fail(errno);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += n;
        left -= n;
    }
    closer.fd = -1;
    if (::close(fd) != 0) fail(errno);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

} // namespace

bool RegistroAlterado(const DataSet* Query)
{
    if (!Query || !Query->Active() || Query->IsEmpty()) return false;
    const DataSetState state = Query->State();
    // Outside editing nothing is pending, BLOBs included.
    if (state != DataSetState::Edit && state != DataSetState::Insert) return false;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const auto& field = Query->Fields(i);
        if (field.DataType() == FieldType::Blob) {
            const QVariant now = field.Value(), before = field.OldValue();
            if (VarIsNull(now) != VarIsNull(before) || now.toByteArray() != before.toByteArray()) return true;
        } else if (state == DataSetState::Edit) {
            if (VarToStr(field.Value()) != VarToStr(field.OldValue())) return true;
        } else if (!field.IsNull()) {
            return true;
        }
    }
    return false;
}

QString SubstituiTexto(const QString& Texto, const QString& Procura, const QString& Novo)
{
    if (Procura.isEmpty()) return Texto;
    QString result = Texto;
    return result.replace(Procura, Novo, Qt::CaseSensitive);
}

int ValidaInscricaoEstadual(const QString& Inscricao, const QString& UF)
{
    // Registrations come padded from fixed-width columns and forms.
    QString numero = Inscricao.trimmed();
    if (numero == QLatin1String("ISENTO")) return 0;
    numero.remove(QLatin1Char('.'));
    const QByteArray n = numero.toLocal8Bit(), uf = UF.toLocal8Bit();
    return platform::inscricao::ConsisteInscricaoEstadual(std::string_view(n.constData(), size_t(n.size())),
                                                          std::string_view(uf.constData(), size_t(uf.size())));
}

QString DiretorioTemporario()
{
    QString folder = QDir::toNativeSeparators(QDir::tempPath());
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

QImage ImagemArmazenada(const QByteArray& Bytes, const QString& NomeArquivo)
{
    if (Bytes.isEmpty()) return {};
    if (NomeArquivo.toUpper().contains(QLatin1String("BMP"))) {
        QByteArray copia = Bytes;
        QBuffer buffer(&copia);
        return QImageReader(&buffer, "BMP").read();
    }
    try {
        return decodeJpeg(Bytes);
    } catch (const JpegFailure&) {
        return {};
    }
}

QString FiltroArquivos(const QString& Filtro)
{
    // "Nome|padrões|Nome|padrões": each pair one entry, the patterns separated by ";".
    const QStringList partes = Filtro.split(QLatin1Char('|'));
    QStringList entradas;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        const QString padroes = partes[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString nome = partes[i].trimmed();
        const qsizetype abre = nome.lastIndexOf(QLatin1Char('('));
        if (abre >= 0 && nome.endsWith(QLatin1Char(')'))) nome = nome.left(abre).trimmed();
        entradas << (nome.isEmpty() ? padroes : nome) + QStringLiteral(" (") + padroes + QLatin1Char(')');
    }
    return entradas.join(QStringLiteral(";;"));
}

void CarregaImagemCampo(DataSet& DataSet, const QString& Campo, const QString& Arquivo)
{
    if (DataSet.State() != DataSetState::Edit && DataSet.State() != DataSetState::Insert) return;
    auto& field = DataSet.FieldByName(Campo);
    if (field.DataType() != FieldType::Blob)
        throw Error(QStringLiteral("O campo '%1' não é um campo de imagem.").arg(field.FieldName()));

    QByteArray jpeg;
    if (Arquivo.endsWith(QLatin1String(".BMP"), Qt::CaseInsensitive)) {
        QByteArray bytes = readFile(Arquivo);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "BMP");
        const QImage bitmap = reader.read();
        if (bitmap.isNull())
            throw Error(QStringLiteral("O arquivo \"%1\" não é uma imagem BMP válida.").arg(Arquivo), reader.errorString());
        try {
            jpeg = encodeJpeg(bitmap);
        } catch (const JpegFailure& f) {
            throw Error(QStringLiteral("Não foi possível converter o arquivo \"%1\" em JPEG.").arg(Arquivo), f.message);
        }
    } else {
        jpeg = readFile(Arquivo);
        try {
            readJpegHeader(jpeg);
        } catch (const JpegFailure& f) {
            throw Error(QStringLiteral("O arquivo \"%1\" não é uma imagem JPEG válida.").arg(Arquivo), f.message);
        }
    }
    field.SetAsBytes(jpeg);
}

bool IdentificadorValido(const QString& Texto)
{
    for (QChar c : Texto) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
                        u == '.';
        if (!ok) return false;
    }
    return true;
}

bool EmailValido(const QString& Email)
{
    if (Email.trimmed().isEmpty()) return true;
    const qsizetype at = Email.indexOf(QLatin1Char('@'));
    if (at < 0) return false;
    const QString local = Email.left(at);
    const QString domain = Email.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5) return false;
    // At least two characters after the domain's first dot.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot > domain.size() - 3) return false;
    return IdentificadorValido(local) && IdentificadorValido(domain);
}

QVariant Se(bool Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso)
{
    return Condicao ? SeVerdadeiro : SeFalso;
}

void GravaPreferenciaUsuario(const QString& Formulario, QWidget* Grupo)
{
    const QByteArray ini = iniText(checkBoxesOf(Grupo));

    // One row per login user and form: update it, or add it when there is none.
    // The caller's transaction carries the change.
    Query update(kDataBase);
    for (const char* line : {"  UPDATE KORVA.PREFERENCIA_USUARIO ", "     SET PREFERENCIA = :PREFERENCIA ",
                             "   WHERE USERNAME = session_user ", "     AND FORM = :FORM "})
        update.SQL().Add(QString::fromLatin1(line));
    update.ParamByName(QStringLiteral("PREFERENCIA")).SetAsBlob(ini);
    update.ParamByName(QStringLiteral("FORM")).SetAsString(Formulario);
    update.ExecSQL();
    if (update.RowsAffected() > 0) return;

    Query insert(kDataBase);
    for (const char* line : {"   INSERT INTO KORVA.PREFERENCIA_USUARIO ( ", "     ID_PREFERENCIA_USUARIO, ", "     USERNAME, ",
                             "     FORM, ", "     PREFERENCIA) ", "   VALUES ( ", "     nextval('korva.sq_preferencia_usuario'), ",
                             "     session_user, ", "     :FORM, ", "     :PREFERENCIA ", "   ) "})
        insert.SQL().Add(QString::fromLatin1(line));
    insert.ParamByName(QStringLiteral("FORM")).SetAsString(Formulario);
    insert.ParamByName(QStringLiteral("PREFERENCIA")).SetAsBlob(ini);
    insert.ExecSQL();
}

void CarregaPreferenciaUsuario(const QString& Formulario, QWidget* Grupo)
{
    Query q(kDataBase);
    for (const char* line : {"SELECT P.PREFERENCIA ", "  FROM KORVA.PREFERENCIA_USUARIO P ", " WHERE P.USERNAME = session_user ",
                             "   AND P.FORM = :FORM "})
        q.SQL().Add(QString::fromLatin1(line));
    q.ParamByName(QStringLiteral("FORM")).SetAsString(Formulario);
    q.Open();
    const QByteArray ini = q.IsEmpty() ? QByteArray() : q.FieldByName(QStringLiteral("PREFERENCIA")).AsBytes();

    // The file stays in the temporary folder; its content is what is read.
    writePrivateFile(DiretorioTemporario() + safeFileName(Formulario) + QStringLiteral(".INI"), ini);
    const QHash<QString, QString> checked = readIni(ini);

    for (QCheckBox* box : checkBoxesOf(Grupo)) {
        const auto value = checked.constFind(box->objectName().toUpper());
        if (value == checked.constEnd()) continue; // the default: as it is
        // An unreadable value leaves the box as it was.
        bool marcada;
        if (value->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) marcada = true;
        else if (value->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) marcada = false;
        else continue;
        if (box->isChecked() == marcada) continue;
        box->setChecked(marcada);
        // A box set from the preference runs its click handler, as ticking it does:
        // what the box switches on or off follows it.
        if (auto* c = qobject_cast<platform::ui::CheckBox*>(box); c && c->OnClick) c->OnClick(c);
    }
}

QString TextoParaHex(const QString& Texto)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(Texto.size() * 4);
    for (QChar c : Texto) {
        const char16_t u = c.unicode();
        for (const unsigned byte : {unsigned(u & 0xFF), unsigned(u >> 8)}) {
            hex += QLatin1Char(digits[byte >> 4]);
            hex += QLatin1Char(digits[byte & 0xF]);
        }
    }
    return hex;
}

QString HexParaTexto(const QString& Hex)
{
    std::vector<unsigned char> bytes;
    for (qsizetype i = 0; i + 1 < Hex.size(); i += 2) {
        const int high = hexDigit(Hex[i]), low = hexDigit(Hex[i + 1]);
        if (high < 0 || low < 0) break;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    QString text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += QChar(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

QString SoNumeros(const QString& Texto)
{
    QString digits;
    for (QChar c : Texto)
        if (c.unicode() >= '0' && c.unicode() <= '9') digits += c;
    return digits;
}

QString AlinhaDireita(const QString& Texto, int Tamanho)
{
    return Replica(QLatin1Char(' '), Tamanho - int(Texto.size())) + TrimTotal(Texto);
}

QString AlinhaEsquerda(const QString& Texto, int Tamanho)
{
    return TrimTotal(Texto) + Replica(QLatin1Char(' '), Tamanho - int(Texto.size()));
}

QString TrimTotal(const QString& Texto)
{
    return TrimEsquerda(TrimDireita(Texto));
}

QString TrimEsquerda(const QString& Texto)
{
    qsizetype i = 0;
    while (i < Texto.size() && Texto[i] == QLatin1Char(' ')) ++i;
    return Texto.mid(i);
}

QString TrimDireita(const QString& Texto)
{
    qsizetype n = Texto.size();
    while (n > 0 && Texto[n - 1] == QLatin1Char(' ')) --n;
    return Texto.left(n);
}

QString Replica(QChar Caractere, int Quantidade)
{
    return Quantidade <= 0 ? QString() : QString(Quantidade, Caractere);
}

double TextoParaNumero(const QString& Texto, double Padrao)
{
    if (platform::formatSettings().decimalSeparator != QLatin1Char(',')) return Padrao;
    QString text = Texto;
    text.remove(QLatin1Char('.'));
    const auto value = platform::TryStrToFloat(text);
    return value ? *value : Padrao;
}

double Arredonda(quint8 Casas, double Valor)
{
    // 10^Casas is exact in double up to 10^22; the single-precision factor is
    // that value rounded once (exact up to 10^10).
    const float factor = Casas <= 38 ? static_cast<float>(std::pow(10.0, Casas)) : std::numeric_limits<float>::infinity();
    const double scaled = Valor * double(factor);
    // Beyond what a double can scale there is nothing left to round.
    if (!std::isfinite(scaled)) return Valor;
    // Half to even, whatever the floating-point rounding mode.
    const double floor = std::floor(scaled);
    const double fraction = scaled - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
    return rounded / double(factor);
}

} // namespace korva::framework
