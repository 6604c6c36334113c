/*
 * Loads a fixed catalogue into the test database, connects the session to company 1 and offers
 * helpers that open the screen, enter a supplier and read the material list. A test scripts the
 * modal windows it expects by pushing steps to ModalDriver before the action that opens them. The
 * driver and the pointer F_Compra_Direta are global, so SetUp clears the driver, and TearDown
 * frees the screen before it turns unused steps and recorded failures into test failures.
 */
#pragma once

// The purchasing screen on a small catalogue: one company, suppliers with
// their partners, materials with stock and consumption, a group permission
// for the test's own database user, payment methods and price surveys.

#include "framework/Globais.h"
#include "module/Erro.h"
#include "platform/ui/Form.h"
#include "purchasing/CompraDireta.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QTest>

namespace korva::test {

// The tests count on how these rows fit together. Supplier 10 sells 100, 101 and 102; 11 shares
// its cgc_matriz 'M1' and sells 103. The block history of 13 ends in 'B' and that of 10 in 'D', so
// 13 is refused and 10 accepted. 12 belongs to an inactive partner, and 14 sells just 103, whose
// group 2/1 the user may not buy. The minimum stocks are 40, 10 and 5, and no movement is entered,
// so stock starts at 0.
inline const char* const CatalogoCompraDireta =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Teste');"
    "insert into korva.config_korva (sugestao_compra, fornecedor_grupo_usuario, sequencial_tab_preco_default, compra_grade,"
    " plano_contas_unificado, utiliza_empresa_compra_direta, utiliza_aprovacao_ordem_compra)"
    " values ('METODO_A', 0, 1, 0, 0, 1, 0);"
    "insert into korva_mat.unidade_medida values ('UN', 'Unidade'), ('CX', 'Caixa');"
    "insert into korva_mat.marca values (1, 'Marca Um'), (2, 'Marca Dois');"
    "insert into korva_mat.identificacao values (1, 'Compra', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Embalagens'), (2, 'Químicos');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Caixas'), (1, 2, 'Filmes'),"
    " (2, 1, 'Detergentes');"
    "insert into korva_mat.almoxarifado values (1, 'Central', 1, 1);"
    "insert into korva_mat.tipo_movimentacao values (1, 'Entrada por compra', 'E', 'E'), (2, 'Venda', 'V', 'S'),"
    " (3, 'Baixa para consumo', 'B', 'S');"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values"
    " (1, 1, 'Embalagens Matriz', 1), (2, 2, 'Embalagens Filial', 1), (3, 3, 'Parceiro Inativo', 0),"
    " (4, 4, 'Bloqueado', 1), (5, 5, 'Outro Grupo', 1);"
    "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, cgc, cgc_matriz, nome_vendedor) values"
    " (10, 1, 'Embalagens Matriz', '11', 'M1', 'Marcos'), (11, 2, 'Embalagens Filial', '22', 'M1', 'Paula'),"
    " (12, 3, 'Parceiro Inativo', '33', 'M3', null), (13, 4, 'Fornecedor Bloqueado', '44', 'M4', 'Rui'),"
    " (14, 5, 'Só Químicos', '55', 'M5', null);"
    "insert into korva_mat.historico_bloqueio_fornecedor (codigo_fornecedor, tipo) values (13, 'D'), (13, 'B'), (10, 'B'),"
    " (10, 'D');"
    // the test's user may buy the packaging families' groups, not chemicals
    "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta) values"
    " (pg_temp.login(), 1, 1, 1), (pg_temp.login(), 1, 2, 1), (pg_temp.login(), 2, 1, 0);"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido) values"
    " (100, 'Caixa de papelão 40x30', 'UN', 1, 1, 1, 1, 1, 'DI', 0.5, 0.4),"
    " (101, 'Caixa master', 'UN', 1, 1, 2, 1, 1, 'DI', 1.2, 1.0),"
    " (102, 'Filme stretch', 'UN', 1, 2, 1, 1, 1, 'DI', 2, 2),"
    " (103, 'Detergente alcalino', 'UN', 2, 1, 1, 1, 1, 'DI', 5, 5);"
    "insert into korva_mat.estoque values (100, 1, 40, null), (101, 1, 10, null), (102, 1, 5, null);"
    "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material) values"
    " (1, 10, 100), (2, 10, 101), (3, 10, 102), (4, 11, 103), (5, 13, 100), (6, 12, 100), (7, 14, 103);"
    "insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
    " values (1, current_date - 30, current_date);";

class CompraDiretaFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        db.exec(QString::fromUtf8(CatalogoCompraDireta));
        db.scalar(QStringLiteral("select pkg_korva.set_empresa(1)"));
        // The driver's state is static and outlives a test, so steps or failures left by an
        // earlier one would be charged to this one.
        platform::ui::ModalDriver::clear();
        platform::ui::ModalDriver::failures().clear();
        // In strict mode a modal window that no step was pushed for counts as a failure.
        platform::ui::ModalDriver::setStrict(true);
    }
    void TearDown() override
    {
        // A test may end with the screen open; one that has closed itself has already set the
        // global to null.
        if (purchasing::F_Compra_Direta) purchasing::F_Compra_Direta->Free();
        if (module::F_Erro && !module::F_Erro->sMensagemTecnica.isEmpty())
            ADD_FAILURE() << "error form: " << module::F_Erro->sMensagemTecnica.toStdString();
        // Queued events run before the two checks below, so a failure they cause is still reported
        // for this test.
        QApplication::processEvents();
        EXPECT_TRUE(platform::ui::ModalDriver::empty()) << "a scripted dialog was not shown";
        EXPECT_TRUE(platform::ui::ModalDriver::failures().isEmpty())
            << platform::ui::ModalDriver::failures().join(QStringLiteral(", ")).toStdString();
        platform::ui::ModalDriver::clear();
        platform::ui::ModalDriver::setStrict(false);
        ModuleFixture::TearDown();
    }

    // The update has no where clause because the catalogue holds a single configuration row. The
    // tests call this before abreTela.
    void metodo(const char* valor)
    {
        db.exec(QStringLiteral("update korva.config_korva set sugestao_compra = '%1'").arg(QString::fromLatin1(valor)));
    }

    // Opens the screen as the host's modeless menu entry does, active.
    purchasing::TF_Compra_Direta* abreTela()
    {
        module::OrdemCompraDireta(false);
        purchasing::TF_Compra_Direta* tela = purchasing::F_Compra_Direta;
        // A refused opening leaves the global null, and the caller gets that null as the sign of
        // refusal.
        if (!tela) return nullptr;
        QApplication::setActiveWindow(tela);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return tela;
    }

    // Types a supplier code and leaves the edit, as the buyer does with Tab.
    void informaFornecedor(purchasing::TF_Compra_Direta* tela, int codigo)
    {
        tela->Edit1->setFocus();
        // The enter handler is called directly as well, because setFocus does nothing when the
        // edit already has the focus.
        tela->Edit1Enter(tela->Edit1);
        tela->Edit1->clear();
        typeInto(tela->Edit1, QString::number(codigo));
        // Taking the focus away runs the supplier check. When the check refuses with
        // platform::Abort, the exception leaves through this call and reaches the test.
        tela->SetActiveControl(nullptr);
        QApplication::processEvents();
    }

    // Gives the codes in the order of the list, read by row number. A closed query gives an empty
    // result too, so an empty result alone does not tell a closed list from one without rows.
    static QList<qint64> materiais(purchasing::TF_Compra_Direta* tela)
    {
        QList<qint64> codigos;
        auto& q = tela->Q_Material;
        if (!q.Active()) return codigos;
        for (int r = 0; r < q.RecordCount(); ++r)
            codigos << q.valueAt(r, q.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Index()).toLongLong();
        return codigos;
    }
};

} // namespace korva::test
