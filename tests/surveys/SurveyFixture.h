#pragma once

// A small catalogue for the survey screens: units, two families, materials,
// three suppliers with their materials and groups, payment methods, carriers.
#include "platform/core/Error.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Form.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTest>

namespace korva::test {

namespace ui = korva::platform::ui;

inline const char* const CatalogoPesquisa =
    "insert into korva_mat.unidade_medida values ('UN', 'Unidade'), ('CX', 'Caixa'), ('DZ', 'Dúzia'), ('KG', 'Quilograma');"
    "insert into korva_mat.identificacao values (1, 'Material de consumo', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Embalagens'), (2, 'Químicos');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Caixas'), (1, 2, 'Filmes'), (2, 1, 'Detergentes');"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, codigo_identificacao) values"
    " (101, 'CAIXA PAPELAO 60X40', 'UN', 1, 1, 1), (102, 'CAIXA MASTER 18 KG', 'UN', 1, 1, 1),"
    " (103, 'FILME STRETCH 500MM', 'KG', 1, 2, 1), (201, 'DETERGENTE ALCALINO', 'KG', 2, 1, 1);"
    "insert into korva_mat.conversao_unidade values (101, 'DZ', 12, 1), (102, 'CX', 10, 1), (201, 'KG', 1, 1), (103, 'CX', 20, 0);"
    "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia) values"
    " (10, 'Embalagens Serra Azul', 'Serra Azul'), (11, 'Química Paranaíba', 'Paranaíba'), (12, 'Sem Pesquisas', null);"
    // 101 directly and through its group (listed once), 102 through the group,
    // 103 directly; 201 belongs to the other supplier.
    "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material) values"
    " (1, 10, 101), (2, 10, 103), (3, 11, 201);"
    "insert into korva_mat.grupo_fornecedor values (1, 1, 10), (2, 1, 11);"
    "insert into korva_mat.forma_pagamento values (1, 'A VISTA', 0, 0, 'VI'), (2, '28 DIAS', 0, 28, 'PR'), (4, 'DATA COMBINADA', 1, null, 'PR');"
    "insert into korva_ven.transportadora (sequencial_transportadora, razao_social) values (1, 'Transportes Cerrado'), (2, 'Rodoviário Sul');";

// The module with the catalogue; modal forms run scripts and errors are recorded.
class SurveyFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        db.exec(QString::fromUtf8(CatalogoPesquisa));
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        recordErrors();
    }
    void TearDown() override
    {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ui::ModalDriver::empty());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }

    // A survey of a supplier; dates relative to today. Returns its id.
    qint64 pesquisa(int fornecedor, int diasData, int diasValidade, const char* tipo = "C")
    {
        return db.scalar(QStringLiteral("insert into korva_mat.pesquisa_preco_fornecedor (id_pesquisa_preco_fornecedor, data,"
                                        " codigo_fornecedor, data_validade, tipo_pesquisa_preco, tipo_frete)"
                                        " values (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date + $2::int, $1,"
                                        " current_date + $3::int, $4, 'C') returning id_pesquisa_preco_fornecedor"),
                         {fornecedor, diasData, diasValidade, QString::fromLatin1(tipo)})
            .toLongLong();
    }

    static void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        typeInto(w, text);
    }

    // A click on an option's circle (a click beside its text would miss it).
    static void clickOption(ui::RadioGroup* group, int index)
    {
        QRadioButton* b = group->Button(index);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }

    // A look at a form, for the eye (under build/, not checked).
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

};

} // namespace korva::test
