// The rules of the partner row: layout by legal form, the exits of the
// document, postal code, name and registrations, and the checks before the
// row is posted.
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "integration/Cep.h"
#include "integration/Sefaz.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;
using framework::Editando;
using framework::ParametroSistema;

namespace {

// The radio group's value wins over the row's TIPO_ENTIDADE. The row is read only when the group
// gives nothing, and a closed query then yields "J".
QString tipoDe(const TF_Entidade2_Detalhe& f)
{
    const QString v = f.dbrgFormaJuridica->Value();
    if (!v.isEmpty()) return v;
    return f.qryEntidade.Active() ? Campo(f.qryEntidade, "TIPO_ENTIDADE").AsString() : u"J"_s;
}

bool inserindo(const db::DataSet& q) { return q.State() == db::DataSetState::Insert; }

const QString kMascaraCep = u"00000\\-000;1;_"_s;

} // namespace

// Throws after the dialog, so callers write no return after it: whatever follows a refusal in the
// same method does not run. The control may be null, as the default argument shows.
void TF_Entidade2_Detalhe::recusa(const QString& mensagem, QWidget* controle)
{
    foca(controle);
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    throw platform::Abort();
}

// The document's label and mask for a legal form.
static std::pair<QString, QString> documento(const TF_Entidade2_Detalhe& f, const QString& tipo)
{
    // Type "E" has no mask because its document is filled with the partner's own code.
    if (tipo == u"E"_s) return {u"NºDocumento"_s, QString()};
    // Whatever is not "F" is treated as "J" here, an empty type included.
    const bool j = tipo != u"F"_s;
    if (f.NoBrasil()) return j ? std::pair{u"CNPJ"_s, f.MASK_CNPJ} : std::pair{u"CPF"_s, f.MASK_CPF};
    // Abroad the label and mask come from the configuration. An empty label falls back to CNPJ or
    // CPF, but an empty mask stays empty and leaves the edit unmasked.
    const QString nome = f.Config(j ? "NOMENCLATURA_REGISTRO_EXTERIOR" : "EXTERIOR_NOMENCLATURA_FISICA").toString();
    return {nome.isEmpty() ? (j ? u"CNPJ"_s : u"CPF"_s) : nome,
            f.Config(j ? "EXTERIOR_MASCARA_PESSOA_JURID" : "EXTERIOR_MASCARA_PESSOA_FISICA").toString()};
}

// Works from the type stored in the row, not from the radio group, and touches only the two edit
// masks.
void TF_Entidade2_Detalhe::AplicaMascaras()
{
    if (!qryEntidade.Active()) return;
    const QString tipo = Campo(qryEntidade, "TIPO_ENTIDADE").AsString();
    // The masks are read only while still empty, so a value set earlier is kept. Both must be
    // filled before documento() runs, since it takes them from these members.
    if (MASK_CNPJ.isEmpty()) MASK_CNPJ = Config("MASCARA_CNPJ").toString();
    if (MASK_CPF.isEmpty()) MASK_CPF = Config("MASCARA_CPF").toString();
    edtCpfCnpj->SetEditMask(documento(*this, tipo).second);
    edtCep->SetEditMask(tipo == u"E"_s ? QString() : kMascaraCep);
}

// Runs in three steps: the layout for the chosen form, then the row's values if it is being
// edited, then the country if it is new. On a row that is only being browsed just the layout
// changes, so it can also serve to show an existing partner.
void TF_Entidade2_Detalhe::FormaJuridicaClick()
{
    if (!qryEntidade.Active()) return;
    const QString tipo = tipoDe(*this);
    const bool brasil = NoBrasil();
    const bool editando = Editando(qryEntidade);
    const bool novo = inserindo(qryEntidade);
    edtCep->SetEditMask(kMascaraCep);
    // A new row loses its document and registration on every change of form, because they belong
    // to the previous one. Going from "F" to "J" in Brazil, for example, drops the "ISENTO" set
    // for the person and leaves the registration to be typed.
    if (novo) {
        Campo(qryEntidade, "CPF_CNPJ").Clear();
        Campo(qryEntidade, "RG_INSCRICAO").Clear();
    }
    // Undoes what the "E" branch below disables, so switching from "E" back to "J" or "F" gives
    // the postal code back to the user.
    framework::Habilita(edtCep, true);
    B_PesquisaCep->setEnabled(true);

    const bool j = tipo == u"J"_s, f = tipo == u"F"_s, e = tipo == u"E"_s;
    B_Sefaz->setVisible(j);
    Controle("cbSimplesNacional")->setVisible(j);
    Controle("edtDataNascimento")->setVisible(!j);
    if (auto* r = Adicionais->rotulo(u"edtDataNascimento"_s)) r->setVisible(!j);
    const auto [rotulo, mascara] = documento(*this, tipo);
    Campos->rotulo(u"edtCpfCnpj"_s)->SetCaption(rotulo);
    edtCpfCnpj->SetEditMask(mascara);
    Campos->rotulo(u"edtNome"_s)->SetCaption(j && brasil ? u"Razão Social"_s : u"Nome"_s);
    B_PesquisaDocumento->setVisible(!(j && brasil));
    for (const char* n : {"edtCidade", "edtUF"}) framework::Habilita(Controle(n), e);
    auto* pais = Campos->codificado(u"edtPais"_s);
    // The country can be chosen for "E", outside Brazil, or on an existing row that has none yet.
    // A new row does not count as lacking one, since its country is preset at the end of this
    // method.
    const bool paisLivre = e || !brasil || (!novo && Campo(qryEntidade, "CODIGO_PAIS").IsNull());
    framework::Habilita(pais->Edit, paisLivre);
    pais->Botao->setEnabled(paisLivre);
    Controle("edtRG")->setVisible(f);
    Campos->rotulo(u"edtRG"_s)->setVisible(f);
    Campos->rotulo(u"edtIE"_s)->SetCaption(u"Inscrição Estadual"_s);
    Controle("edtComplemento")->setVisible(e);
    Campos->rotulo(u"edtComplemento"_s)->setVisible(e);

    if (editando) {
        // Fills only an empty registration, so a number already typed is kept.
        auto isento = [this] {
            if (Campo(qryEntidade, "RG_INSCRICAO").AsString().isEmpty()) Campo(qryEntidade, "RG_INSCRICAO").SetAsString(u"ISENTO"_s);
        };
        if (j) {
            Campo(qryEntidade, "TIPO_ENTIDADE").SetAsString(u"J"_s);
            // In Brazil a legal entity gets no default, so AntesDeGravar refuses the row until a
            // registration is entered.
            if (!brasil) isento();
        } else if (f) {
            Campo(qryEntidade, "TIPO_ENTIDADE").SetAsString(u"F"_s);
            // The RG of a person is kept in NUMERO_RG, which leaves RG_INSCRICAO free for
            // "ISENTO".
            isento();
        } else {
            Campo(qryEntidade, "CPF_CNPJ").SetAsString(Campo(qryEntidade, "CODIGO_ENTIDADE").AsString());
            Campo(qryEntidade, "RG_INSCRICAO").SetAsString(u"ISENTO"_s);
            Campo(qryEntidade, "TIPO_ENTIDADE").SetAsString(u"E"_s);
            // The mask set at the top of the method is lifted again, because the postal code of an
            // "E" row is fixed and its edit is disabled.
            edtCep->SetEditMask(QString());
            Campo(qryEntidade, "CEP").SetAsString(u"00000-000"_s);
            framework::Habilita(edtCep, false);
            B_PesquisaCep->setEnabled(false);
        }
    }
    if (novo) {
        // No country is assumed for "E"; the user picks it, and AntesDeGravar turns the picked
        // code into ID_PAIS.
        if (e) {
            Campo(qryEntidade, "CODIGO_PAIS").Clear();
            Campo(qryEntidade, "DESCRICAO_PAIS").Clear();
        } else {
            Campo(qryEntidade, "CODIGO_PAIS").SetValue(brasil ? 55 : Config("CODIGO_PAIS_EMPRESA"));
            if (brasil) framework::Habilita(pais->Edit, false);
            // The description is copied from the lookup's caption, so the lookup has to be
            // refreshed after the code is set and before the caption is read.
            pais->Atualiza();
            Campo(qryEntidade, "DESCRICAO_PAIS").SetAsString(pais->Descricao->Caption());
            // A person abroad starts with the partner's code as document, which the user may
            // overwrite.
            if (f && !brasil) Campo(qryEntidade, "CPF_CNPJ").SetAsString(Campo(qryEntidade, "CODIGO_ENTIDADE").AsString());
        }
    }
}

// True means the caller may go on, not that the number is valid: a switched-off parameter, a
// document already marked temporary, type "E" and a company outside Brazil all pass unchecked. On
// false the message has already been shown, so callers abort without another one.
bool TF_Entidade2_Detalhe::ValidaCpfCnpj()
{
    const QString tipo = Campo(qryEntidade, "TIPO_ENTIDADE").AsString();
    if (ParametroSistema(u"validar_cnpj_cpf"_s).toLongLong() != 1 || Campo(qryEntidade, "DOCUMENTO_TEMPORARIO").AsInteger() != 0 ||
        tipo == u"E"_s || !NoBrasil())
        return true;
    const QString texto = Campo(qryEntidade, "CPF_CNPJ").AsString();
    // With this parameter at 1 an invalid number is still accepted after the message, but the row
    // is marked as temporary. Later calls then return at the first test.
    const bool temporario = ParametroSistema(u"UTILIZA_CONTROLE_CNPJ_TEMP"_s).toLongLong() == 1;
    auto provisorio = [this] {
        foca(edtCpfCnpj);
        // The flag can only be written while the row is being edited, and this method may be
        // called on a row that is not.
        if (!Editando(qryEntidade)) qryEntidade.Edit();
        Campo(qryEntidade, "DOCUMENTO_TEMPORARIO").SetAsInteger(1);
    };
    if (tipo == u"F"_s) {
        const QByteArray d = texto.toLatin1();
        // The view points into the byte array, so the array has to stay alive as long as the view
        // is used.
        const std::string_view cpf(d.constData(), size_t(d.size()));
        // Eleven alike digits pass the check-digit arithmetic but are no CPF:
        // the number becomes provisional.
        if (platform::cpfcnpj::DigitosRepetidos(cpf) && framework::SoNumeros(texto).size() == 11) {
            ui::Dialogs::MessageDlg(u"CPF inválido !"_s, ui::MsgDlgType::Error, ui::mbOK);
            // Marks the row without asking for the temporary-document parameter, and false still
            // stops this attempt. For 111.111.111-11 the first call warns and fails; the next one
            // finds the flag set and returns true at the top.
            provisorio();
            return false;
        }
        if (platform::cpfcnpj::CpfValido(cpf)) return true;
        ui::Dialogs::MessageDlg(u"CPF inválido !"_s, ui::MsgDlgType::Error, ui::mbOK);
        if (!temporario) return false;
        provisorio();
        return true;
    }
    // The CNPJ is checked by a database function, and only an answer of "N" refuses it. The
    // all-nines number is refused by comparing the text with its punctuation, whatever the
    // function says.
    db::Query q;
    q.SQL().SetText(u"SELECT KORVA_MAT.CNPJ(:CNPJ) VALIDO FROM DUAL"_s);
    q.ParamByName(u"CNPJ"_s).SetAsString(texto);
    q.Open();
    if (Campo(q, "VALIDO").AsString() != u"N"_s && texto != u"99.999.999/9999-99"_s) return true;
    ui::Dialogs::MessageDlg(u"CNPJ inválido! "_s, ui::MsgDlgType::Information, ui::mbOK);
    if (!temporario) return false;
    provisorio();
    return true;
}

// Gives true or throws; a duplicate never comes back as false. It has nothing to compare for "E"
// rows, outside Brazil, or while the row is not being edited.
bool TF_Entidade2_Detalhe::VerificaCpfCnpjDuplicado()
{
    if (!qryEntidade.Active() || !Editando(qryEntidade) || Campo(qryEntidade, "TIPO_ENTIDADE").AsString() == u"E"_s)
        return true;
    if (!NoBrasil()) return true;
    const QString doc = Campo(qryEntidade, "CPF_CNPJ").AsString();
    // Punctuation is removed first, so a document holding only the mask's dots, slash and hyphen
    // counts as empty.
    if (platform::cpfcnpj::SemPontuacao(doc.toStdString()).empty()) {
        ui::Dialogs::MessageBox(u"O campo CPF/CNPJ não pode ser nulo."_s, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
        foca(edtCpfCnpj);
        throw platform::Abort();
    }
    db::Query q;
    // The partner's own ID is left out, otherwise an existing row would be reported as a duplicate
    // of itself. The document is compared as stored, punctuation included.
    q.SQL().SetText(u"SELECT NOME, CODIGO_ENTIDADE FROM KORVA_VEN.ENTIDADE\n"
                    " WHERE CPF_CNPJ = :CPF_CNPJ AND ID_ENTIDADE <> :OLD_ID_ENTIDADE"_s);
    q.ParamByName(u"CPF_CNPJ"_s).SetAsString(doc);
    q.ParamByName(u"OLD_ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
    q.Open();
    if (q.IsEmpty()) return true;
    const QString quem = u"\"%1\" (código %2)"_s.arg(Campo(q, "NOME").AsString(), Campo(q, "CODIGO_ENTIDADE").AsString());
    ui::Dialogs::MessageBox(u"A entidade %1 já possui o CPF/CNPJ \"%2\"."_s.arg(quem, doc), u"Mensagem"_s,
                            ui::MB_OK | ui::MB_ICONWARNING);
    foca(edtCpfCnpj);
    throw platform::Abort();
}

// Checks the number, then looks for another partner holding it, and only then consults SEFAZ, so
// no lookup is spent on a refused document. An empty document may be left here; the refusal comes
// in VerificaCpfCnpjDuplicado.
void TF_Entidade2_Detalhe::SaiDocumento()
{
    if (!qryEntidade.Active() || !Editando(qryEntidade) || !qryEntidade.Modified()) return;
    const QString texto = Campo(qryEntidade, "CPF_CNPJ").AsString();
    if (platform::cpfcnpj::SemPontuacao(texto.toStdString()).empty()) return;
    if (!ValidaCpfCnpj()) {
        foca(edtCpfCnpj);
        throw platform::Abort();
    }
    if (NoBrasil()) {
        db::Query q;
        q.SQL().SetText(u"SELECT ATIVA FROM KORVA_VEN.ENTIDADE WHERE CPF_CNPJ = :CPF_CNPJ AND ID_ENTIDADE <> :ID_ENTIDADE"_s);
        q.ParamByName(u"CPF_CNPJ"_s).SetAsString(texto);
        q.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidade, "ID_ENTIDADE").AsInteger());
        q.Open();
        // Any row found belongs to another partner. Its ATIVA value only selects the message; an
        // inactive partner blocks the document just as an active one does.
        if (!q.IsEmpty())
            recusa(q.Fields(0).AsInteger() == 0
                       ? u"Este CNPJ/CPF já está cadastrado e a Entidade encontra-se Inativa, por favor verifique! "_s
                       : u"Este Documento já existe! "_s,
                   edtCpfCnpj);
    }
    // Only a new legal entity is looked up, and only if XMLCadastro does not already hold this
    // CNPJ, so leaving the field again with the same number does not repeat the query.
    if (inserindo(qryEntidade) && Campo(qryEntidade, "TIPO_ENTIDADE").AsString() == u"J"_s && F_SEFAZ &&
        F_SEFAZ->XMLCadastro.CNPJ != texto) {
        db::Query& c = QueryPapel(Papel::Cliente);
        const double cliente = c.IsEmpty() ? 0 : Campo(c, "CODIGO_CLIENTE").AsFloat();
        ConsultarDadosSefaz(texto, QString(), cliente, 0, TTipoConsulta::Cadastro);
    }
}

// Only warns and moves the focus. Unlike recusa it does not throw, so the action that caused the
// exit continues.
void TF_Entidade2_Detalhe::SaiNome()
{
    if (qryEntidade.Active() && Campo(qryEntidade, "NOME").AsString().isEmpty()) {
        ui::Dialogs::MessageDlg(u"O campo Nome deve ser preenchido! "_s, ui::MsgDlgType::Information, ui::mbOK);
        foca(Controle("edtNome"));
    }
}

// The state is passed along with the number because the check depends on both. Only a result of 1
// is a refusal; other results let the user go on.
void TF_Entidade2_Detalhe::SaiInscricao()
{
    const QString tipo = Campo(qryEntidade, "TIPO_ENTIDADE").AsString();
    if (tipo == u"E"_s || !NoBrasil() || ParametroSistema(u"validar_inscricao_estadual"_s).toLongLong() != 1) return;
    if (framework::ValidaInscricaoEstadual(Campo(qryEntidade, "RG_INSCRICAO").AsString(), Campo(qryEntidade, "UF").AsString()) ==
        1)
        recusa(u"A Inscrição Estadual não é válida !"_s, Controle("edtIE"));
}

// Completes the address from the postal code, either from the local tables or from the web
// service, as the parameter decides. "E" rows are skipped because their postal code is only a
// zeroed placeholder.
void TF_Entidade2_Detalhe::SaiCep()
{
    if (!qryEntidade.Active() || !Editando(qryEntidade)) return;
    const QString tipo = Campo(qryEntidade, "TIPO_ENTIDADE").AsString();
    if (tipo != u"J"_s && tipo != u"F"_s) return;
    const QString cep = Campo(qryEntidade, "CEP").AsString();
    if (ParametroSistema(u"UTILIZA_WEBSERVICE_CEP"_s).toLongLong() != 1) {
        if (framework::SoNumeros(cep).isEmpty()) return;
        const QVariant rua = framework::RetornaCampo(u"KORVA_FIN.CEP"_s, u"LOGRADOURO"_s, u"CEP"_s, {}, cep);
        // The code is looked up apart from the street, because a null street does not tell a
        // missing postal code from one registered without a street.
        const bool existe =
            !framework::RetornaCampo(u"KORVA_FIN.CEP"_s, u"CEP"_s, u"CEP"_s, {}, cep).isNull();
        if (!existe) {
            ui::Dialogs::MessageBox(u"O CEP %1 não está cadastrado."_s.arg(edtCep->Text()), u"Mensagem"_s,
                                    ui::MB_OK | ui::MB_ICONWARNING);
            // The missing code does not abort: the focus returns only on a new row, and the city
            // lookup below still runs.
            if (inserindo(qryEntidade)) foca(edtCep);
        } else if (Campo(qryEntidade, "ENDERECO").AsString().isEmpty()) {
            // The street is filled only when the address is empty, so what the user typed
            // survives. City and state, in contrast, are replaced whenever a city is found.
            Campo(qryEntidade, "ENDERECO").SetAsString(rua.toString());
        }
        // The inner join returns nothing both for an unknown postal code and for one whose city is
        // not registered, and both end in the warning below.
        auto cidade = framework::RetornaCampos(u"KORVA_FIN.CEP P JOIN KORVA_FIN.CIDADE C ON P.CODIGO_CIDADE = C.ID_CIDADE"_s,
                                               u"C.DESCRICAO, C.UF, C.ID_CIDADE"_s, u"P.CEP"_s, {}, cep);
        if (cidade) {
            Campo(qryEntidade, "CIDADE").SetAsString(cidade->ParamByName(u"DESCRICAO"_s).AsString());
            Campo(qryEntidade, "UF").SetAsString(cidade->ParamByName(u"UF"_s).AsString());
        } else {
            // A postal code without a city keeps the row's own city and state.
            if (ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toLongLong() == 1) {
                // With credit approval on, city and state are emptied instead, and AntesDeGravar
                // then refuses the row until they are filled in.
                Campo(qryEntidade, "CIDADE").Clear();
                Campo(qryEntidade, "UF").Clear();
            }
            ui::Dialogs::MessageDlg(u"CEP Inválido!!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        }
        return;
    }
    const int r = F_CEP->Consulta(cep);
    // Zero is success; any other result is turned into its message and ends the method before
    // Dados is read.
    if (r != 0) recusa(F_CEP->MensagemFalha(r), edtCep);
    const integration::TDadosCEP& d = F_CEP->Dados;
    // The question is asked only when there is an address to lose. Any answer but yes leaves all
    // four fields as they were.
    if (!Campo(qryEntidade, "ENDERECO").AsString().trimmed().isEmpty() &&
        ui::Dialogs::MessageDlg(u"Atualizar o campos?\rEndereço: "_s + d.Endereco + u"\r"_s + u"Bairro: "_s + d.Bairro +
                                    u"\r"_s + u"Cidade: "_s + d.Municipio + u"-"_s + d.UF,
                                ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    Campo(qryEntidade, "ENDERECO").SetAsString(d.Endereco);
    Campo(qryEntidade, "BAIRRO").SetAsString(d.Bairro);
    Campo(qryEntidade, "CIDADE").SetAsString(d.Municipio);
    Campo(qryEntidade, "UF").SetAsString(d.UF);
    foca(Controle("edtNumero"));
}

// The button's state is the guard for every caller: FormaJuridicaClick disables it for "E", and
// the search then does nothing however it was started.
void TF_Entidade2_Detalhe::PesquisaCep()
{
    if (!B_PesquisaCep->isEnabled()) return;
    if (ParametroSistema(u"UTILIZA_WEBSERVICE_CEP"_s).toLongLong() != 1) {
        foca(edtCep);
        // The left join also lists postal codes without a city. Picking one of those fills the
        // code, and SaiCep then warns that no city was found.
        const QVariant cep = framework::PesquisaCodigo2(
            u"SELECT P.CEP \"CEP\", P.LOGRADOURO \"Logradouro\", C.DESCRICAO \"Cidade\", C.UF \"Estado\"\n"
            "  FROM KORVA_FIN.CEP P LEFT JOIN KORVA_FIN.CIDADE C ON P.CODIGO_CIDADE = C.ID_CIDADE"_s,
            1, 3, framework::Operador::Contendo);
        if (cep.isNull()) return;
        // Edit mode starts only after a choice, so a cancelled search leaves the row untouched.
        // SaiCep needs it too, as it returns at once on a row that is not being edited.
        if (!Editando(qryEntidade)) qryEntidade.Edit();
        Campo(qryEntidade, "CEP").SetValue(cep);
        SaiCep();
        return;
    }
    const int r = F_CEP->Pesquisa();
    // This result ends the search without a message and before the row enters edit mode; other
    // non-zero results are reported.
    if (r == -2) return;
    if (!Editando(qryEntidade)) qryEntidade.Edit();
    if (r != 0) recusa(F_CEP->MensagemFalha(r), edtCep);
    const integration::TDadosCEP& d = F_CEP->Dados;
    // The service has already delivered the whole address, so it is copied without calling SaiCep
    // and without the question asked there.
    Campo(qryEntidade, "CEP").SetAsString(d.CEP);
    Campo(qryEntidade, "ENDERECO").SetAsString(d.Endereco);
    Campo(qryEntidade, "BAIRRO").SetAsString(d.Bairro);
    Campo(qryEntidade, "CIDADE").SetAsString(d.Municipio);
    Campo(qryEntidade, "UF").SetAsString(d.UF);
    foca(Controle("edtNumero"));
}

void TF_Entidade2_Detalhe::PesquisaDocumento()
{
    if (!B_PesquisaDocumento->isEnabled()) return;
    foca(edtCpfCnpj);
    QString titulo = u"CPF/CNPJ"_s;
    if (!NoBrasil() && Campo(qryEntidade, "TIPO_ENTIDADE").AsString() == u"J"_s) {
        const QString j = Config("NOMENCLATURA_REGISTRO_EXTERIOR").toString();
        const QString f = Config("EXTERIOR_NOMENCLATURA_FISICA").toString();
        // The name for legal entities comes first, then the one for persons, then "CPF/CNPJ". The
        // result becomes the heading of the document column in the search.
        titulo = !j.isEmpty() ? j : !f.isEmpty() ? f : titulo;
    }
    const QVariant doc = framework::PesquisaCodigo2(
        u"SELECT NOME \"Razão Social\", CPF_CNPJ \"%1\", CODIGO_ENTIDADE \"Código\" FROM KORVA_VEN.ENTIDADE"_s.arg(titulo), 2,
        1, framework::Operador::Contendo);
    if (doc.isNull()) return;
    if (!Editando(qryEntidade)) qryEntidade.Edit();
    Campo(qryEntidade, "CPF_CNPJ").SetValue(doc);
    // A picked document passes through the same rules as a typed one, including the search for
    // another partner that holds it.
    SaiDocumento();
}

// Returning normally means the row may be posted; the first failed rule throws and the rest are
// not reached. The search for duplicates is not part of this method and has to be made through
// VerificaCpfCnpjDuplicado.
void TF_Entidade2_Detalhe::AntesDeGravar()
{
    db::DataSet& q = qryEntidade;
    auto texto = [&q](const char* c) { return Campo(q, c).AsString(); };
    const QString tipo = texto("TIPO_ENTIDADE");
    const bool telemarketing = ParametroSistema(u"utiliza_telemarketing"_s).toLongLong() == 1;
    // 1-2: phones.
    if (Config("OBRIGATORIEDADE_TELEFONE").toLongLong() == 1 && !telemarketing && texto("FONE").isEmpty())
        recusa(u"É necessário informar o Telefone, por favor verifique! "_s, Controle("edtFone"));
    if (!telemarketing) {
        // Empty numbers are skipped, so fax and mobile stay optional and the phone is required
        // only by the rule above.
        for (const auto& [coluna, tipoFone] : {std::pair{"FONE", u"T"_s}, {"FAX", u"F"_s}, {"CELULAR", u"C"_s}})
            if (!texto(coluna).isEmpty()) ValidaDigitosTelefone(*this, 0, texto(coluna), tipoFone);
    }
    // 3: address.
    if (framework::SoNumeros(texto("CEP")).isEmpty() && tipo != u"E"_s)
        recusa(u"O Campo CEP não pode ser nulo! "_s, edtCep);
    // Dots and spaces do not count towards the length: "R. A 1" shrinks to "RA1", three
    // characters, and is refused, while "Rua A" gives "RuaA" and passes.
    QString endereco = texto("ENDERECO");
    endereco.remove(u'.').remove(u' ');
    if (endereco.size() < 4)
        recusa(u"O campo endereço deve conter mais que três caracteres, diferentes de pontos e espaços! "_s,
               Controle("edtEndereco"));
    if (texto("NUMERO").isEmpty()) recusa(u"O Campo Número não pode ser nulo! "_s, Controle("edtNumero"));
    if (texto("BAIRRO").isEmpty()) recusa(u"O Campo Bairro não pode ser nulo! "_s, Controle("edtBairro"));
    if (texto("CIDADE").isEmpty()) recusa(u"O Campo Cidade não pode ser nulo! "_s, Controle("edtCidade"));
    // 4-6: registration and document.
    if (texto("RG_INSCRICAO").isEmpty()) {
        ui::Dialogs::MessageBox(u"O campo \"RG/Inscr. Est.\" não pode ser nulo."_s, u"Mensagem"_s, ui::MB_OK);
        throw platform::Abort();
    }
    // Repeats the default of FormaJuridicaClick for "E" rows that reach this point without a
    // document.
    if (tipo == u"E"_s && texto("CPF_CNPJ").isEmpty()) Campo(q, "CPF_CNPJ").SetAsString(texto("CODIGO_ENTIDADE"));
    if (!ValidaCpfCnpj()) throw platform::Abort();
    // On saving only legal entities are checked, since persons normally carry "ISENTO" in this
    // column.
    if (tipo == u"J"_s && NoBrasil() && ParametroSistema(u"validar_inscricao_estadual"_s).toLongLong() == 1 &&
        framework::ValidaInscricaoEstadual(texto("RG_INSCRICAO"), texto("UF")) == 1)
        recusa(u"A Inscrição Estadual não é válida !"_s, Controle("edtIE"));
    // 8: city for credit approval.
    if (ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toLongLong() == 1 && (texto("CIDADE").isEmpty() || texto("UF").isEmpty()))
        recusa(u"É necessário informar a Cidade !"_s, Controle("edtCidade"));
    // 9: the country.
    auto idPais = [](const QVariant& codigo) {
        return framework::RetornaCampo(u"KORVA_FIS.PAIS"_s, u"ID_PAIS"_s, u"CODIGO_PAIS"_s, {}, codigo);
    };
    if (tipo == u"E"_s) {
        Campo(q, "ID_PAIS").SetValue(Campo(q, "CODIGO_PAIS").IsNull() ? QVariant() : idPais(Campo(q, "CODIGO_PAIS").Value()));
    } else {
        // Cleared first so that no country from an earlier type remains. Brazil then uses code 55
        // and a company configured with 5860 uses that one; with another configured country
        // ID_PAIS stays null.
        Campo(q, "ID_PAIS").Clear();
        if (NoBrasil()) Campo(q, "ID_PAIS").SetValue(idPais(55));
        else if (Config("CODIGO_PAIS_EMPRESA").toLongLong() == 5860) Campo(q, "ID_PAIS").SetValue(idPais(5860));
    }
    // 10-11.
    if (tipo == u"F"_s && texto("NUMERO_RG").trimmed().isEmpty())
        recusa(u"Para Pessoa Física, é necessário preencher o campo RG! Por favor, verifique! "_s, Controle("edtRG"));
    if (!framework::EmailValido(texto("E_MAIL")))
        recusa(u"Atenção! Este email é inválido! Por favor verifique!"_s, Controle("edtEmail"));
    // 12: a fleet owner's driver needs a birth date.
    if (tipo == u"F"_s && Campo(q, "DATA_NASCIMENTO").IsNull() &&
        (TemPapel(Papel::Terceiro) || (PapelEscolhido() && PapelEscolhido()->papel == Papel::Terceiro))) {
        db::Query dono;
        // Both conditions must hold: the document belongs to a registered owner and the partner is
        // also an employee. If either is missing, the birth date stays optional.
        dono.SQL().SetText(u"SELECT 1 FROM KORVA_FRO.PROPRIETARIO P WHERE P.CNPJ_CPF = :DOCUMENTO\n"
                           "   AND EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO F WHERE F.ID_ENTIDADE = :ID_ENTIDADE)"_s);
        dono.ParamByName(u"DOCUMENTO"_s).SetAsString(texto("CPF_CNPJ"));
        dono.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(Campo(q, "ID_ENTIDADE").AsInteger());
        dono.Open();
        if (!dono.IsEmpty()) recusa(u"É Necessário Informar a Data de Nascimento! "_s, Controle("edtDataNascimento"));
    }
    // 13: roles keeping their own copy of the document follow it.
    const QString antigo = Campo(q, "CPF_CNPJ").OldValue().toString();
    // A new row has no earlier document to follow. Otherwise each held role that registered a
    // handler receives the old and the new number before the partner itself is posted.
    if (!inserindo(q) && antigo != texto("CPF_CNPJ")) {
        for (const InfoPapel& i : Papeis())
            if (TemPapel(i.papel))
                if (const DocumentoAlterado* d = DocumentoPapel(i.codigo)) (*d)(*this, antigo, texto("CPF_CNPJ"));
    }
    // 14.
    postaEmail();
    // The rule runs after postaEmail so that it judges the e-mails with the pending row dealt
    // with. It gives its own warning by default, hence the bare abort.
    if (!RegraEmailFaturamento()) throw platform::Abort();
}

void ValidaDigitosTelefone(TF_Entidade2_Detalhe& hub, int modo, const QString& texto, const QString& tipo)
{
    const QString rotulo = tipo == u"F"_s ? u"FAX"_s : tipo == u"C"_s ? u"Celular"_s : u"Telefone"_s;
    const bool telemarketing = framework::ParametroSistema(u"utiliza_telemarketing"_s).toLongLong() == 1;
    // The focus goes to the edit of the number's kind, except for a phone under telemarketing,
    // where it stays where it is.
    auto aborta = [&](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK);
        if (tipo == u"F"_s) hub.foca(hub.Controle("edtFax"));
        else if (tipo == u"C"_s) hub.foca(hub.Controle("edtCelular"));
        else if (!telemarketing) hub.foca(hub.Controle("edtFone"));
        throw platform::Abort();
    };
    // This test must come first: the one below reads the first character, which an empty text does
    // not have.
    if (texto.size() < 8)
        aborta(modo == 0 ? u"Campo "_s + rotulo + u", obrigatório ter no mínimo 8 dígitos!"_s
                         : u"Campo Telefone, obrigatório ter no mínimo 8 dígitos!"_s);
    if (modo == 0 || telemarketing) {
        // Counts how often the first character occurs: "99999999" has it eight times and is
        // refused, "99999991" seven times and passes. Phone rows get this check only under
        // telemarketing.
        if (texto.count(texto[0]) > 7) aborta(u"Número de "_s + rotulo + u" Inválido!"_s);
    }
}

} // namespace korva::partners
