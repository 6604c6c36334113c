#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace korva::framework {
class TF_DetailGridBase;
}

// The webhook publishers: the saved family, group or material announced to the
// integration endpoint as one JSON document, from the record form's save hook
// (inside the save's transaction, so a failed announcement undoes the save).
//
// A publishing record form holds one TWebHooksRegistro, which carries its
// `Tipo_Operacao` and `EnviaWebHooks`, installs the save hook when the form is
// shown and sets both back to "N" when it closes:
//
//     class TF_Familia_Cadastro : public TF_DetailGrid5 {
//         ...
//         integration::TWebHooksRegistro WebHooks{*this, QStringLiteral("Familia"),
//                                                 {QStringLiteral("CODIGO_FAMILIA")}, integration::PublicaFamilia};
//     };
//     // the list form:  F_Cadastro->WebHooks.Tipo_Operacao = "I"; F_Cadastro->NovoRegistro(Q_Familia);
//     // its dataset:    AfterInsert / BeforePost (name changed) -> F_Cadastro->WebHooks.EnviaWebHooks = "S";
//
// A form whose hook does more sets `InstalaHook` to false and calls
// `Publica(Exclusao)` from its own hook; the material form passes
// `ComRetornoDeCarro` false. The material copy calls `EnviaWebHook` directly.
namespace korva::integration {

inline const QString kApiWebHooks = QStringLiteral("VelmorraWebhooks");

// Publisher data modules: each call creates the integration connection, asks
// whether the resource is enabled ("OK" and nothing else when not), builds and
// posts the document and frees everything. The result is "OK" or an error
// text; failing to create the connection or to ask is raised.
class TFamilia {
public:
    QString Post_Familia(const QString& Aid_Familia, const QString& AOperacao, const QString& AJsonRetorno);
};

class TGrupo {
public:
    QString Post_Grupo(const QString& ACodigo_Familia, const QString& ACodigo_Grupo, const QString& AOperacao,
                       const QString& AJsonRetorno);
};

class TProdutos {
public:
    QString Post_Produto(const QString& AId_Produto, const QString& AOperacao, const QString& AJsonRetorno);
    // A sales product by its sequence; its product code is the document's key.
    QString Post_Produto_Novo(const QString& ASequencial_Produto, const QString& AOperacao, const QString& AJsonRetorno);
};

// Calls a publisher with the key texts (in the form's key-column order) and
// the operation letter, asking for "OK" on success.
using Publicador = std::function<QString(const QStringList& chaves, const QString& operacao)>;
QString PublicaFamilia(const QStringList& chaves, const QString& operacao);   // CODIGO_FAMILIA
QString PublicaGrupo(const QStringList& chaves, const QString& operacao);     // CODIGO_FAMILIA, CODIGO_GRUPO
QString PublicaProduto(const QStringList& chaves, const QString& operacao);   // CODIGO_MATERIAL

// One announcement when the resource is enabled (false when it is not): the
// publisher's result must be "OK"; anything else (or a failure) raises
// "Erro ao comunicar com o WebHooks " + "\r" (or not) + the message.
bool EnviaWebHook(const QString& recurso, const std::function<QString()>& publica, bool comRetornoDeCarro = true);

// The hook side of a publishing record form (see the example above).
class TWebHooksRegistro : public QObject {
public:
    TWebHooksRegistro(framework::TF_DetailGridBase& form, QString recurso, QStringList colunasChave,
                      Publicador publicador);

    QString Tipo_Operacao = QStringLiteral("N"); // "I" new, "U" change, "N" closed
    QString EnviaWebHooks = QStringLiteral("N"); // "S": the saved record must be announced
    bool InstalaHook = true;                     // the form's OnCommit := Publica, on show
    bool ComRetornoDeCarro = true;               // "\r" between the prefix and the message

    // The save hook: nothing for a deletion, a disabled resource, an operation
    // other than "I"/"U" or a flag other than "S"; otherwise announces the
    // form's current record and, after "OK", sets the flag back to "N".
    void Publica(bool Exclusao);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    framework::TF_DetailGridBase& form_;
    QString recurso_;
    QStringList colunasChave_;
    Publicador publicador_;
};

} // namespace korva::integration
