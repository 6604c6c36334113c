#pragma once

// The demo database with the partner form open on a partner, as the role
// forms need it; the screens' errors recorded, no modal form left waiting.
#include "module/Erro.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "tests/support/ModuleFixture.h"
#include "tests/telas/Telas.h"

#include <QApplication>
#include <QTest>

namespace korva::test {

class TelasFixture : public ModuleFixture {
protected:
    TelasFixture() : ModuleFixture(Modelo::Demo) {}
    void SetUp() override
    {
        ModuleFixture::SetUp();
        db.scalar(QStringLiteral("select pkg_korva.set_empresa(1)"));
        recordErrors();
        platform::ui::ModalDriver::clear();
        platform::ui::ModalDriver::setStrict(true);
    }
    void TearDown() override
    {
        fechaHub();
        platform::ui::ModalDriver::clear();
        platform::ui::ModalDriver::failures().clear();
        platform::ui::ModalDriver::setStrict(false);
        ModuleFixture::TearDown();
    }
    partners::TF_Entidade2_Detalhe* abreHub()
    {
        hub_ = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>(nullptr);
        const qint64 id = db.scalar(QStringLiteral("select min(id_entidade) from korva_ven.entidade")).toLongLong();
        hub_->PreparaDetalhe(id, false);
        hub_->Show();
        QApplication::processEvents();
        return hub_;
    }
    void fechaHub()
    {
        if (!hub_) return;
        hub_->hide();
        hub_->Free();
        hub_ = nullptr;
        QApplication::processEvents();
    }
    // What a show step said of a record it was not given: not what these tests hold.
    void esquece()
    {
        errors.clear();
        dialogs.clear();
        if (module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        platform::ui::ModalDriver::failures().clear();
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    partners::TF_Entidade2_Detalhe* hub_ = nullptr;
};

} // namespace korva::test
