#pragma once

// The partner screens bound to a plain buyer's own login, as korva-host binds
// a buyer who is no administrator: a NOINHERIT member of the application role
// with the rows a buyer has (his companies, his rights per partner role, the
// customer registration types he gives, his credit-analysis row). The owner loads the fixture data.
#include "module/Library.h"
#include "partners/customers/Entidade2Cliente.h"
#include "platform/db/Connection.h"
#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/LoginRole.h"

namespace korva::test {

class CompradorCreditoFixture : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        partners::RegistraCliente();
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico')"
                " on conflict (codigo_empresa) do nothing;"
                "insert into korva_fin.situacao_cliente values (2, 5, 'BLOQUEADO');"
                "insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (6, 60, 'VAREJO');"
                "insert into korva_fin.parametros (codigo_empresa, percentual_mora_diaria) values (1, 0.33);"
                // The company controls credit; requests have their tab.
                "insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
                "update korva.config_korva set aprovacao_limite_credito = 1"_s);
        comprador = std::make_unique<LoginRole>(db, u"comprador"_s);
        db.exec(u"alter role %1 noinherit;"
                "insert into korva_ven.setup_entidade values (2, upper('%1'));"
                "insert into korva_fin.tipo_cadastro_usuario values (6, '%1');"
                "insert into korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full,"
                " altera_cpf_cnpj) select 2, id_tipo_entidade, permissao_cadastro, permissao_full, altera_cpf_cnpj"
                " from korva_ven.item_setup_entidade where id_setup_entidade = 1"_s.arg(comprador->name()));
    }
    // Binds the module to the buyer's login; `direito` is his request right.
    void entraComprador(bool direito)
    {
        db.exec(u"insert into korva_ven.permissao_analise_credito values (1, '%1', %2)"_s.arg(comprador->name()).arg(direito ? 1 : 0));
        conexao = comprador->connect();
        conexao->execScript(u"SET ROLE korva_user; SELECT korva.set_nls_parameters(); SELECT pkg_korva.set_empresa(1)"_s);
        module::DBSync(conexao.get());
        // The binding put the error form back in front of every unhandled failure.
        recordErrors();
    }
    void TearDown() override
    {
        PartnersFixture::TearDown();
        conexao.reset();
        comprador.reset();
    }
    const QString& usuario() const { return comprador->name(); }

    std::unique_ptr<LoginRole> comprador;
    std::unique_ptr<platform::db::Connection> conexao;
};

} // namespace korva::test
