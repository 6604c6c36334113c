// Every window the host can open fits a 1366 x 768 laptop less its task bar
// (1366 x 728) with a window manager's frame: a title bar of at least 32
// pixels and borders of 4. Both the size a form takes when shown and the least
// its layouts take are measured, over the host's windows, the dialogs they own
// and the dialogs their commands make; and every class of a form base in the
// source is one of those, so a new dialog nobody measured fails here.
#include "tests/telas/TelasFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QLayout>
#include <QRegularExpression>
#include <QSet>

using namespace korva;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;

namespace {

const QSize kArea(1366, 768 - 40);

// Classes of a form base that are no window of their own: the bases the
// windows derive from. The bank-slip engine's viewer is opened only through
// that engine's programming interface, never by the host.
const QStringList kNaoJanelas = {
    u"Form"_s, u"TF_BaseForm"_s, u"TDetail_Form"_s, u"TF_Global_Form"_s, u"TF_Global_Form5"_s, u"TF_Single_Form"_s,
    u"TF_Single_Form5"_s, u"TFilter"_s, u"TFilter5"_s, u"TF_DetailGridBase"_s, u"TF_DetailGrid2"_s, u"TF_DetailGrid5"_s,
    u"TF_EntryGridBase"_s, u"TF_EntryGrid2"_s, u"TF_EntryGrid5"_s, u"TF_Cadastro"_s, u"TF_ListaRegistro"_s,
    u"TF_DetalheProprio"_s, u"TF_PesquisaGlobalBase"_s, u"TF_PesquisaGlobalOperador"_s, u"TF_Material_DetalheBase"_s,
    u"DialogoFilho"_s, u"TF_Entidade2_Papel"_s, u"TF_Entidade2_Representante_Dialogo"_s,
    u"TF_Entidade2_Transportadora_Registro"_s, u"TF_Cliente_Cobranca"_s, u"TF_PropriedadeRuralRegistro"_s,
    u"TBoletoVisualizacao"_s,
};

// Every class of the source tree (its tests and benchmarks aside) that derives
// from the form base, directly or through other classes.
QSet<QString> ClassesDeForm()
{
    static const QRegularExpression comentarios(u"//[^\n]*|/\\*.*?\\*/"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression classe(u"\\b(?:class|struct)\\s+(?:\\w+\\s+)*?(\\w+)\\s*(?:final\\s*)?:(?!:)([^{;]*)\\{"_s);
    static const QRegularExpression argumentos(u"<[^<>]*>"_s);
    const QString raiz = QStringLiteral(KORVA_SOURCE_DIR);
    QHash<QString, QSet<QString>> bases;
    QDirIterator it(raiz, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString primeiro = caminho.mid(raiz.size() + 1).section(u'/', 0, 0);
        if (primeiro == u"tests"_s || primeiro == u"bench"_s || primeiro.startsWith(u"build"_s) || primeiro.startsWith(u'.'))
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString texto = QString::fromUtf8(f.readAll());
        texto.remove(comentarios);
        for (auto m = classe.globalMatch(texto); m.hasNext();) {
            const auto c = m.next();
            QString lista = c.captured(2);
            while (lista.contains(argumentos)) lista.remove(argumentos);
            for (const QString& b : lista.split(u',', Qt::SkipEmptyParts))
                bases[c.captured(1)].insert(b.trimmed().section(u' ', -1).section(u"::"_s, -1));
        }
    }
    QSet<QString> formas{u"Form"_s};
    for (bool cresceu = true; cresceu;) {
        cresceu = false;
        for (auto b = bases.cbegin(); b != bases.cend(); ++b)
            if (!formas.contains(b.key()) && b.value().intersects(formas)) {
                formas.insert(b.key());
                cresceu = true;
            }
    }
    return formas;
}

class JanelasTest : public test::TelasFixture {
protected:
    QStringList grandes;
    QSet<QString> medidas;
    QStringList naoFeitos;
    const std::vector<test::Dialogo> deUso = test::DialogosDeUso();

    static QMargins moldura(const QWidget& w)
    {
        const QRect g = w.geometry(), f = w.frameGeometry();
        return {std::max(g.left() - f.left(), 4), std::max(g.top() - f.top(), 32), std::max(f.right() - g.right(), 4),
                std::max(f.bottom() - g.bottom(), 4)};
    }
    static bool cabe(const QSize& s) { return s.width() <= kArea.width() && s.height() <= kArea.height(); }

    void mede(ui::Form& f, const QString& nome)
    {
        f.show();
        QApplication::processEvents();
        const QSize mostrado = f.size();
        QSize minimo = f.minimumSize();
        if (QLayout* l = f.layout()) minimo = minimo.expandedTo(l->totalMinimumSize());
        const QMargins m = moldura(f);
        if (!cabe(mostrado.grownBy(m))) grandes << u"%1 shown %2x%3"_s.arg(nome).arg(mostrado.width()).arg(mostrado.height());
        if (!cabe(minimo.grownBy(m))) grandes << u"%1 needs %2x%3"_s.arg(nome).arg(minimo.width()).arg(minimo.height());
        medidas.insert(nome);
        f.hide();
        esquece();
    }

    // The form, the dialogs it owns and those its commands make, each once.
    void percorre(ui::Form& tela)
    {
        for (ui::Form* f : test::ComDialogos(tela)) {
            const QString nome = test::Classe(*f);
            if (medidas.contains(nome)) continue;
            mede(*f, nome);
            for (const test::Dialogo& d : deUso) {
                if (d.dono != nome || medidas.contains(d.nome)) continue;
                ui::Form* feito = d.cria(*f);
                if (!feito) {
                    naoFeitos << d.nome;
                    continue;
                }
                percorre(*feito);
                if (!d.doDono) feito->Free();
                esquece();
                QApplication::processEvents();
            }
        }
    }
};

} // namespace

TEST_F(JanelasTest, EveryWindowAndDialogFitsTheScreenWithItsFrame)
{
    abreHub();
    for (const test::Tela& t : test::TelasDoHost()) {
        ui::Form* tela = t.cria();
        ASSERT_NE(tela, nullptr) << t.nome.toStdString();
        percorre(*tela);
        esquece();
        tela->Free();
        QApplication::processEvents();
    }
    percorre(*hub_);
    for (const test::Dialogo& d : deUso) {
        if (!d.dono.isEmpty()) continue;
        ui::Form* f = d.cria(*hub_);
        ASSERT_NE(f, nullptr) << d.nome.toStdString();
        percorre(*f);
        f->Free();
        QApplication::processEvents();
    }
    EXPECT_TRUE(grandes.isEmpty()) << grandes.join(u", "_s).toStdString();
    EXPECT_TRUE(naoFeitos.isEmpty()) << "made by no owner: " << naoFeitos.join(u", "_s).toStdString();

    // A class of a form base that is neither a base nor measured above is a
    // window nobody measured.
    const QSet<QString> fonte = ClassesDeForm();
    QStringList esquecidas;
    for (const QString& c : fonte)
        if (!medidas.contains(c) && !kNaoJanelas.contains(c)) esquecidas << c;
    esquecidas.sort();
    EXPECT_TRUE(esquecidas.isEmpty()) << "not measured: " << esquecidas.join(u", "_s).toStdString();
    EXPECT_GT(fonte.size(), 150);
    QStringList bases = kNaoJanelas;
    bases.removeIf([&](const QString& c) { return fonte.contains(c); });
    EXPECT_TRUE(bases.isEmpty()) << "no longer in the source: " << bases.join(u", "_s).toStdString();
}
