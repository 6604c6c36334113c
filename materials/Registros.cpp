/*
 * Makes the register forms of this module creatable by class name: each entry pairs a name and a
 * title with a factory that builds the form for a given owner. Registration itself creates no form
 * here, as the local template only hands over the factory. Entries that don't fit the template go
 * through functions of their own at the end of the run.
 */
#include "materials/Registros.h"

#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/Grupo.h"
#include "fiscal/GrupoIcms.h"
#include "framework/Cadastros.h"
#include "materials/Almoxarifado.h"
#include "materials/EmbalagemConservacao.h"
#include "materials/Familia.h"
#include "materials/Linha.h"
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "materials/MarcaIdentificacao.h"
#include "materials/UnidadeMedida.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

namespace {

template <class T>
void registra(const QString& classe, const QString& titulo)
{
    // The lambda captures nothing, so it can outlive both string arguments; T alone decides which
    // form it builds.
    framework::RegistraCadastro(classe, titulo, [](QWidget* dono) { return ui::Form::Create<T>(dono); });
}

} // namespace

void RegistraCadastros()
{
    registra<TF_Unidade_Medida>(u"TF_Unidade_Medida"_s, u"Unidades de Medida"_s);
    registra<TF_Marca>(u"TF_Marca"_s, u"Marcas"_s);
    registra<TF_Identificacao>(u"TF_Identificacao"_s, u"Identificações"_s);
    registra<TF_Embalagem>(u"TF_Embalagem"_s, u"Embalagens"_s);
    registra<TF_Tipo_Conservacao>(u"TF_Tipo_Conservacao"_s, u"Tipos de Conservação"_s);
    registra<TF_Linha>(u"TF_Linha"_s, u"Linhas"_s);
    registra<TF_Almoxarifado>(u"TF_Almoxarifado"_s, u"Almoxarifados"_s);
    registra<TF_Familia>(u"TF_Familia"_s, u"Famílias"_s);
    // The form lives in the fiscal namespace, but its key is the bare class name.
    registra<fiscal::TF_Grupo>(u"TF_Grupo"_s, u"Grupos"_s);
    registra<fiscal::TF_Classificacao_Fiscal>(u"TF_Classificacao_Fiscal"_s, u"Classificação Fiscal - Tabela TIPI"_s);
    // The list the purchasing screen opens, also for the host's menu.
    registra<TF_Material>(u"TF_Material"_s, u"Suprimentos"_s);
    fiscal::RegistraGrupoIcms();
    LigaCadastroMaterialCompras();
    RegistraMaterialDetalhe();
}

} // namespace korva::materials
