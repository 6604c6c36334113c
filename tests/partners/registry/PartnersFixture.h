#pragma once

// The partner registry through its controls on a real database: a role form
// declared on the role frame the way the role issues declare theirs, the
// hub shown with a partner, the user's rights and the postal codes it needs.
#include "framework/Campos.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/registry/Papel.h"
#include "tests/materials/MateriaisFixture.h"

#include <QMenu>
#include <QTest>

namespace korva::test {

using namespace Qt::StringLiterals;

// A supplier role form as the supplier issue will declare it: its row, its
// identity copy list, its key.
class TF_Teste_Fornecedor : public partners::TF_Entidade2_Papel {
public:
    explicit TF_Teste_Fornecedor(QWidget* owner) : TF_Entidade2_Papel(owner, 3)
    {
        setObjectName(u"F_Teste_Fornecedor"_s);
        using E = partners::TEntidade;
        const QString colunas = u"CODIGO_FORNECEDOR, ID_ENTIDADE, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, RAZAO_SOCIAL, NOME_FANTASIA,"
                                " CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CAIXA_POSTAL, E_MAIL, FONE, FAX, NOME_VENDEDOR"_s;
        QStringList valores, sets;
        for (QString c : colunas.split(u',')) {
            c = c.trimmed();
            valores << u":"_s + c;
            sets << c + u" = :"_s + c;
        }
        Declara({.sql = u"SELECT * FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE"_s,
                 .insere = u"INSERT INTO KORVA_MAT.FORNECEDOR (%1) VALUES (%2)"_s.arg(colunas, valores.join(u", "_s)),
                 .altera = u"UPDATE KORVA_MAT.FORNECEDOR SET %1 WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s.arg(sets.join(u", "_s)),
                 .exclui = u"DELETE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s,
                 .identidade = {{u"TIPO_PESSOA"_s, &E::TipoPessoa}, {u"CGC"_s, &E::CGC}, {u"INSCRICAO_ESTADUAL"_s, &E::IE},
                                {u"RAZAO_SOCIAL"_s, &E::Nome}, {u"NOME_FANTASIA"_s, &E::Fantasia}, {u"CEP"_s, &E::CEP},
                                {u"ENDERECO"_s, &E::Endereco}, {u"NUMERO"_s, &E::Numero}, {u"BAIRRO"_s, &E::Bairro},
                                {u"CIDADE"_s, &E::Cidade}, {u"UF"_s, &E::UF}, {u"CAIXA_POSTAL"_s, &E::CaixaPostal},
                                {u"E_MAIL"_s, &E::EMail}, {u"FONE"_s, &E::Fone}, {u"FAX"_s, &E::FAX}},
                 .novaLinha = [](platform::db::DataSet& q, const E& e) {
                     framework::Campo(q, "CODIGO_FORNECEDOR").SetAsInteger(e.CodigoEntidade);
                 }});
        Vendedor = framework::Liga(new ui::DBEdit(Client()), &DS_Papel, "NOME_VENDEDOR", "edtVendedor");
        ClientLayout()->addWidget(Vendedor);
    }
    ui::DBEdit* Vendedor;
};

const char* const kCadastro =
    "insert into korva.config_korva select where not exists (select 1 from korva.config_korva);"
    "insert into korva_fis.pais values (1, 55, 'BRASIL'), (2, 5860, 'PARAGUAI');"
    "insert into korva_fin.cidade (id_cidade, codigo, descricao, uf) values (7, 5103403, 'CUIABÁ', 'MT');"
    "insert into korva_fin.cep values ('78005-000', 'AVENIDA GETÚLIO VARGAS', 7, 'CENTRO'), ('78000-000', 'RUA SEM CIDADE', null, null);"
    "insert into korva_ven.setup_entidade values (1, upper(pg_temp.login()));"
    "insert into korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full,"
    " altera_cpf_cnpj) select 1, id_tipo_entidade, case when codigo_tipo_entidade = 3 then 1 else 0 end,"
    " case when codigo_tipo_entidade = 1 then 1 else 0 end, 1 from korva_ven.tipo_entidade;";

class PartnersFixture : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kCadastro));
        partners::RegistraPapel(3, partners::AbreFormulario<TF_Teste_Fornecedor>());
    }
    void TearDown() override
    {
        if (hub_) hub_->Free();
        hub_ = nullptr;
        partners::RegistraPapel(3, {});
        MateriaisFixture::TearDown();
    }
    // The hub shown (not modal) on a new partner or an existing one.
    partners::TF_Entidade2_Detalhe* hub(qint64 id = 0)
    {
        hub_ = ui::Form::Create<partners::TF_Entidade2_Detalhe>();
        hub_->PreparaDetalhe(id, id == 0);
        hub_->situacao = id == 0 ? u"N"_s : u"A"_s;
        hub_->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(hub_));
        return hub_;
    }
    QWidget* campo(const char* nome) { return hub_->Controle(nome); }
    void digita(const char* nome, const QString& valor)
    {
        // Back from a modal dialog, the hub is the active window again.
        QApplication::setActiveWindow(hub_);
        type(campo(nome), valor);
        leave(campo(nome));
    }
    // A legal person typed in as the buyer would (the registry dialog left unanswered).
    void pessoaJuridica(const QString& cnpj = u"11222333000181"_s)
    {
        ui::ModalDriver::push([](ui::Form& f) { f.SetModalResult(ui::mrCancel); });
        digita("edtCpfCnpj", cnpj);
        digita("edtNome", u"frigorífico pantanal ltda"_s);
        digita("edtFantasia", u"pantanal"_s);
        digita("edtCep", u"78005000"_s);
        digita("edtNumero", u"1200"_s);
        digita("edtBairro", u"centro"_s);
        digita("edtIE", u"13.345.678-9"_s);
        digita("edtEmail", u"Compras@Pantanal.com.br"_s);
    }
    void escolhePapel(partners::Papel p)
    {
        auto* rb = hub_->rbPapel[size_t(p)];
        ASSERT_TRUE(rb->isEnabled());
        rb->click();
    }
    // Opens the role form from the hub and runs `script` in it.
    void abrePapel(partners::Papel p, ui::ModalDriver::Script script)
    {
        escolhePapel(p);
        ui::ModalDriver::push([script = std::move(script)](ui::Form& f) {
            QApplication::setActiveWindow(&f);
            script(f);
        });
        click(hub_->bbEditTipoEntidade);
    }
    QString entidade(qint64 id, const QString& colunas)
    {
        return linha(u"select concat_ws(':', %1) from korva_ven.entidade where id_entidade = $1"_s.arg(colunas), {id});
    }
    // A record dialog shows its rows whole: they are laid out in it, not stacked in a corner.
    static void mostraLinhas(ui::Form& d, framework::LinhasCampos& campos)
    {
        QApplication::processEvents();
        EXPECT_GE(d.height(), campos.layout()->minimumSize().height()) << d.windowTitle().toStdString();
        EXPECT_GE(campos.layout()->geometry().width(), 300) << d.windowTitle().toStdString();
    }
    // A grid's menu item follows its button: disabled with it, and chosen it
    // runs what the button runs (a disabled item runs nothing).
    static void itemSegueBotao(ui::Form& f, const char* item, ui::SpeedButton* botao)
    {
        auto* acao = f.findChild<ui::MenuItem*>(QString::fromLatin1(item));
        ASSERT_NE(acao, nullptr) << item;
        auto* menu = qobject_cast<QMenu*>(acao->parent());
        ASSERT_NE(menu, nullptr) << item;
        const bool habilitado = botao->isEnabled();
        const ui::Notify antes = botao->OnClick;
        int clicou = 0;
        botao->OnClick = [&clicou](QObject*) { ++clicou; };
        for (bool sim : {false, true}) {
            botao->setEnabled(sim);
            Q_EMIT menu->aboutToShow();
            EXPECT_EQ(acao->isEnabled(), sim) << item;
            acao->trigger();
        }
        EXPECT_EQ(clicou, 1) << item;
        botao->OnClick = antes;
        botao->setEnabled(habilitado);
    }
    partners::TF_Entidade2_Detalhe* hub_ = nullptr;
};

} // namespace korva::test
