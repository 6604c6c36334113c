#include "framework/Rotinas.h"

#include "framework/Imagens.h"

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
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <csetjmp>
#include <cstring>
#include <memory>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <jerror.h>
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

// libjpeg's error exit leaves through longjmp back to the setjmp of the
// function that called it: a C++ exception must not cross libjpeg's C frames.
// The functions that hold a setjmp keep only plain data (no destructor to
// skip) and copy the message out before they return.
struct ErroJpeg {
    jpeg_error_mgr pub; // first: libjpeg sees a jpeg_error_mgr
    jmp_buf salto;
    char mensagem[JMSG_LENGTH_MAX];
    bool fimPrematuro; // the data ended before the picture did (libjpeg only warns)
};

extern "C" void jpegSaida(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErroJpeg*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->mensagem);
    longjmp(e->salto, 1);
}

// Warnings (a corrupt but readable stream) are counted, not shown.
extern "C" void jpegQuiet(j_common_ptr) {}

extern "C" void jpegAviso(j_common_ptr cinfo, int nivel)
{
    auto* e = reinterpret_cast<ErroJpeg*>(cinfo->err);
    if (nivel >= 0) return;
    ++e->pub.num_warnings;
    if (e->pub.msg_code == JWRN_JPEG_EOF) e->fimPrematuro = true;
}

void preparaErro(ErroJpeg& erro)
{
    jpeg_std_error(&erro.pub);
    erro.pub.error_exit = jpegSaida;
    erro.pub.output_message = jpegQuiet;
    erro.pub.emit_message = jpegAviso;
    erro.mensagem[0] = '\0';
    erro.fimPrematuro = false;
}

// What libjpeg works with at most besides the picture itself.
constexpr long kMemoriaJpeg = 256L * 1024 * 1024;

// The header, and the output's size at 1/denominador with the colour wanted.
struct CabecalhoJpeg {
    unsigned largura = 0, altura = 0;
    unsigned saidaLargura = 0, saidaAltura = 0;
    int saidaComponentes = 0;
    bool cmyk = false;  // CMYK or YCCK, decoded as CMYK
    bool adobe = false; // Adobe's inverted CMYK
};

// Called after the caller's setjmp, so that libjpeg's errors jump back there.
void abreJpeg(jpeg_decompress_struct& cinfo, const unsigned char* dados, unsigned long tamanho)
{
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMemoriaJpeg;
    jpeg_mem_src(&cinfo, dados, tamanho);
    jpeg_read_header(&cinfo, TRUE);
}

// The output in RGB (CMYK for a CMYK picture) at 1/denominador.
void escalaJpeg(jpeg_decompress_struct& cinfo, bool cmyk, int denominador)
{
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominador);
}

bool leCabecalhoJpeg(const unsigned char* dados, unsigned long tamanho, int denominador, CabecalhoJpeg* c, char* mensagem)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErroJpeg erro;
    preparaErro(erro);
    cinfo.err = &erro.pub;
    if (setjmp(erro.salto)) {
        std::memcpy(mensagem, erro.mensagem, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    abreJpeg(cinfo, dados, tamanho);
    c->largura = cinfo.image_width;
    c->altura = cinfo.image_height;
    c->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    c->adobe = cinfo.saw_Adobe_marker;
    if (denominador > 0) {
        escalaJpeg(cinfo, c->cmyk, denominador);
        jpeg_calc_output_dimensions(&cinfo);
        c->saidaLargura = cinfo.output_width;
        c->saidaAltura = cinfo.output_height;
        c->saidaComponentes = cinfo.output_components;
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Decodes into `destino` (rows `passo` bytes apart), which the caller
// allocated for the size leCabecalhoJpeg gave. False with the message on
// failure; `truncado` when the data ended before the picture did.
bool decodificaJpeg(const unsigned char* dados, unsigned long tamanho, int denominador, const CabecalhoJpeg* c, unsigned char* destino,
                    long passo, bool* truncado, char* mensagem)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErroJpeg erro;
    preparaErro(erro);
    cinfo.err = &erro.pub;
    if (setjmp(erro.salto)) {
        std::memcpy(mensagem, erro.mensagem, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    abreJpeg(cinfo, dados, tamanho);
    escalaJpeg(cinfo, c->cmyk, denominador);
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != c->saidaLargura || cinfo.output_height != c->saidaAltura ||
        cinfo.output_components != c->saidaComponentes) {
        std::strncpy(mensagem, "output size changed", JMSG_LENGTH_MAX - 1);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW linha = destino + long(cinfo.output_scanline) * passo;
        if (jpeg_read_scanlines(&cinfo, &linha, 1) != 1) break;
    }
    // libjpeg ends a short stream with a warning and grey rows: that picture is not whole.
    *truncado = cinfo.output_scanline < cinfo.output_height || erro.fimPrematuro;
    if (*truncado) std::strncpy(mensagem, "Premature end of JPEG file", JMSG_LENGTH_MAX - 1);
    else jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return !*truncado;
}

// Raises JpegFailure with the user's text (and libjpeg's as the technical one).
struct JpegFailure {
    QString message;
    QString technical;
};

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

QString limiteExcedido(qint64 largura, qint64 altura)
{
    if (largura <= kLadoMaximoImagem && altura <= kLadoMaximoImagem && largura * altura <= kPixelsMaximosImagem) return {};
    return QStringLiteral("A imagem tem %1 x %2 pixels; o limite é de %3 megapixels e %4 pixels por lado.")
        .arg(largura)
        .arg(altura)
        .arg(kPixelsMaximosImagem / 1000000)
        .arg(kLadoMaximoImagem);
}

QString tamanhoExcedido(qint64 bytes)
{
    if (bytes <= kBytesMaximosImagem) return {};
    return QStringLiteral("O arquivo tem %1 MB; o limite é de %2 MB.").arg(megabytes(bytes)).arg(kBytesMaximosImagem / (1024 * 1024));
}

// The JPEG bytes as an image, scaled down by libjpeg by 1/2, 1/4 or 1/8 while
// the longer side stays at least `lado` (0: full size); raises JpegFailure.
QImage decodeJpeg(const QByteArray& bytes, int lado)
{
    if (const QString e = tamanhoExcedido(bytes.size()); !e.isEmpty()) throw JpegFailure{e, {}};
    const auto* dados = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto tamanho = static_cast<unsigned long>(bytes.size());
    char mensagem[JMSG_LENGTH_MAX] = {};
    CabecalhoJpeg c;
    if (!leCabecalhoJpeg(dados, tamanho, 0, &c, mensagem))
        throw JpegFailure{QStringLiteral("O arquivo não é uma imagem JPEG válida."), QString::fromLocal8Bit(mensagem)};
    if (const QString e = limiteExcedido(c.largura, c.altura); !e.isEmpty()) throw JpegFailure{e, {}};
    int denominador = 1;
    if (lado > 0)
        for (int d : {8, 4, 2})
            if ((std::max(c.largura, c.altura) + unsigned(d) - 1) / unsigned(d) >= unsigned(lado)) {
                denominador = d;
                break;
            }
    if (!leCabecalhoJpeg(dados, tamanho, denominador, &c, mensagem))
        throw JpegFailure{QStringLiteral("O arquivo não é uma imagem JPEG válida."), QString::fromLocal8Bit(mensagem)};
    const bool cmyk = c.saidaComponentes == 4;
    if (c.saidaComponentes != (cmyk ? 4 : 3))
        throw JpegFailure{QStringLiteral("As cores desta imagem JPEG não são suportadas."), {}};
    QImage image(int(c.saidaLargura), int(c.saidaAltura), cmyk ? QImage::Format_RGBX8888 : QImage::Format_RGB888);
    if (image.isNull() || image.bits() == nullptr)
        throw JpegFailure{QStringLiteral("Não há memória para exibir a imagem (%1 x %2 pixels).").arg(c.saidaLargura).arg(c.saidaAltura),
                          {}};
    bool truncado = false;
    if (!decodificaJpeg(dados, tamanho, denominador, &c, image.bits(), long(image.bytesPerLine()), &truncado, mensagem)) {
        if (truncado)
            throw JpegFailure{QStringLiteral("O arquivo JPEG está incompleto: termina antes do fim da imagem."),
                              QString::fromLocal8Bit(mensagem)};
        throw JpegFailure{QStringLiteral("A imagem JPEG está danificada e não pode ser lida."), QString::fromLocal8Bit(mensagem)};
    }
    if (cmyk) {
        // In place, C M Y K to R G B x; Adobe's files keep the inks inverted.
        for (int y = 0; y < image.height(); ++y) {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 4) {
                int ci = p[0], mi = p[1], yi = p[2], k = p[3];
                if (!c.adobe) {
                    ci = 255 - ci;
                    mi = 255 - mi;
                    yi = 255 - yi;
                    k = 255 - k;
                }
                p[0] = uchar(ci * k / 255);
                p[1] = uchar(mi * k / 255);
                p[2] = uchar(yi * k / 255);
                p[3] = 255;
            }
        }
    }
    return image;
}

// A destination that appends to a QByteArray; a failed growth leaves
// through libjpeg's error exit, never as an exception through its frames.
struct ByteArrayDestination {
    jpeg_destination_mgr pub; // first: libjpeg sees a jpeg_destination_mgr
    QByteArray* out;
    JOCTET buffer[16384];

    static ByteArrayDestination& of(j_compress_ptr cinfo) { return *reinterpret_cast<ByteArrayDestination*>(cinfo->dest); }
    static bool append(ByteArrayDestination& d, qsizetype n) noexcept
    {
        try {
            d.out->append(reinterpret_cast<const char*>(d.buffer), n);
            return true;
        } catch (...) {
            return false;
        }
    }
    static void init(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        d.pub.next_output_byte = d.buffer;
        d.pub.free_in_buffer = sizeof d.buffer;
    }
    static boolean empty(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        if (!append(d, qsizetype(sizeof d.buffer))) {
            cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
        }
        d.pub.next_output_byte = d.buffer;
        d.pub.free_in_buffer = sizeof d.buffer;
        return TRUE;
    }
    static void term(j_compress_ptr cinfo)
    {
        auto& d = of(cinfo);
        if (!append(d, qsizetype(sizeof d.buffer - d.pub.free_in_buffer))) {
            cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
        }
    }
};

bool codificaJpeg(const unsigned char* rgb, long passo, unsigned largura, unsigned altura, ByteArrayDestination* destino,
                  char* mensagem)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErroJpeg erro;
    preparaErro(erro);
    cinfo.err = &erro.pub;
    if (setjmp(erro.salto)) {
        std::memcpy(mensagem, erro.mensagem, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    destino->pub.init_destination = ByteArrayDestination::init;
    destino->pub.empty_output_buffer = ByteArrayDestination::empty;
    destino->pub.term_destination = ByteArrayDestination::term;
    cinfo.dest = &destino->pub;
    cinfo.image_width = largura;
    cinfo.image_height = altura;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + long(cinfo.next_scanline) * passo);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// libjpeg's defaults, quality 75 among them; raises JpegFailure.
QByteArray encodeJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw JpegFailure{QStringLiteral("Não há memória para converter a imagem."), {}};
    QByteArray out;
    auto destino = std::make_unique<ByteArrayDestination>();
    destino->out = &out;
    char mensagem[JMSG_LENGTH_MAX] = {};
    if (!codificaJpeg(rgb.constBits(), long(rgb.bytesPerLine()), unsigned(rgb.width()), unsigned(rgb.height()), destino.get(), mensagem))
        throw JpegFailure{QStringLiteral("Não foi possível converter a imagem em JPEG."), QString::fromLocal8Bit(mensagem)};
    return out;
}

// A picture file's bytes: never more than the stored limit is read, even of a
// file that grew after its size was checked (one byte more tells it did).
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(path), file.errorString());
    QByteArray bytes = file.read(kBytesMaximosImagem + 1);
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

namespace {

// A bitmap, its size checked before its pixels are read; raises JpegFailure.
QImage leBitmap(const QByteArray& bytes, int lado)
{
    QByteArray copia = bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    const QSize tamanho = reader.size();
    if (!tamanho.isValid()) throw JpegFailure{QStringLiteral("O arquivo não é uma imagem BMP válida."), reader.errorString()};
    if (const QString e = limiteExcedido(tamanho.width(), tamanho.height()); !e.isEmpty()) throw JpegFailure{e, {}};
    if (lado > 0 && std::max(tamanho.width(), tamanho.height()) > lado)
        // at least a pixel each way: a wide picture checked at scale 1 is not empty
        reader.setScaledSize(tamanho.scaled(lado, lado, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage imagem = reader.read();
    if (imagem.isNull()) throw JpegFailure{QStringLiteral("O arquivo não é uma imagem BMP válida."), reader.errorString()};
    return imagem;
}

bool nomeDeBitmap(const QString& nome) { return nome.toUpper().contains(QLatin1String("BMP")); }

} // namespace

ImagemLida LeImagemArmazenada(const QByteArray& Bytes, const QString& NomeArquivo, int Lado)
{
    if (Bytes.isEmpty()) return {};
    try {
        return {nomeDeBitmap(NomeArquivo) ? leBitmap(Bytes, Lado) : decodeJpeg(Bytes, Lado), {}, {}};
    } catch (const JpegFailure& f) {
        return {{}, f.message, f.technical};
    }
}

QImage ImagemArmazenada(const QByteArray& Bytes, const QString& NomeArquivo) { return LeImagemArmazenada(Bytes, NomeArquivo).imagem; }

QString TamanhoImagemExcedido(qint64 Bytes) { return tamanhoExcedido(Bytes); }

QString ProblemaImagem(const QByteArray& Bytes, const QString& NomeArquivo)
{
    if (Bytes.isEmpty())
        return nomeDeBitmap(NomeArquivo) ? QStringLiteral("O arquivo não é uma imagem BMP válida: está vazio.")
                                         : QStringLiteral("O arquivo não é uma imagem JPEG válida: está vazio.");
    if (const QString e = tamanhoExcedido(Bytes.size()); !e.isEmpty()) return e;
    // Decoded whole at the smallest scale: a picture that ends early is found too.
    return LeImagemArmazenada(Bytes, NomeArquivo, 1).erro;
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

    const QString nome = QFileInfo(Arquivo).fileName();
    // Every format is sized before it is read: a bitmap is read whole to be converted.
    const auto excedido = [&nome](qint64 bytes) {
        if (const QString e = tamanhoExcedido(bytes); !e.isEmpty())
            throw Error(QStringLiteral("O arquivo \"%1\" não pode ser gravado: %2").arg(nome, e));
    };
    excedido(QFileInfo(Arquivo).size());
    const QByteArray bytes = readFile(Arquivo);
    excedido(bytes.size());
    QByteArray jpeg;
    if (Arquivo.endsWith(QLatin1String(".BMP"), Qt::CaseInsensitive)) {
        try {
            jpeg = encodeJpeg(leBitmap(bytes, 0));
        } catch (const JpegFailure& f) {
            throw Error(QStringLiteral("O arquivo \"%1\" não pode ser gravado: %2").arg(nome, f.message), f.technical);
        }
    } else {
        jpeg = bytes;
    }
    if (const QString e = ProblemaImagem(jpeg, QStringLiteral("foto.jpg")); !e.isEmpty())
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser gravado: %2").arg(nome, e));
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
