/*
 * Seeds the staff tables on top of the partner registry fixture and runs a test's script inside
 * the modal employee form. The script runs while the role button's click is still in progress, so
 * the partner's id is read from the hub beforehand and returned for checks made once the form has
 * closed. Teardown clears role 7 before the base fixture, whose own setup comes first, is torn
 * down.
 */
#pragma once

// The employee role form opened from the partner hub, on a partner typed in
// as the buyer would, with two companies and four cost objects.
#include "partners/staff/Entidade2Funcionario.h"
#include "tests/partners/registry/PartnersFixture.h"

namespace korva::test {

using namespace korva::partners;
using framework::Campo;

class FuncionarioTelaTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraFuncionario();
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Um'), (2, 'Filial Dois')"
                " on conflict do nothing;"
                "update korva.config_korva set codigo_re_funcionario = 'E';"
                "insert into korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo, classificacao) values"
                " (1, 'Abate', 1, '1'), (2, 'Desossa', 1, '1.01'), (3, 'Antigo', 0, '9'), (4, 'Expedição', 1, '2');"_s);
    }
    void TearDown() override
    {
        RegistraPapel(7, {});
        PartnersFixture::TearDown();
    }
    qint64 novoFuncionario(std::function<void(TF_Entidade2_Funcionario&)> script)
    {
        hub();
        pessoaJuridica();
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        // The cast is unchecked: the form opened for this role has to be a
        // TF_Entidade2_Funcionario. A role that opens a list first needs its own ModalDriver
        // script.
        abrePapel(Papel::Funcionario, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Funcionario&>(f)); });
        return id;
    }
    static QWidget* controle(QWidget& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    QString funcionario(qint64 id, const QString& colunas)
    {
        return linha(u"select concat_ws(':', %1) from korva_rh.funcionario where id_entidade = $1 order by codigo_funcionario"_s
                         .arg(colunas),
                     {id});
    }
};


} // namespace korva::test
