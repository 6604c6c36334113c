#pragma once

// "Consulta Cadastro": a company's registration in a state's taxpayer
// registry (Sefaz), asked through the fiscal-document manager that the
// company's electronic-invoice parameters name; answers are kept a day.
// Without being shown (ConsultaCNPJ) or as a small dialog (ConsultaNovoCNPJ).

#include "framework/Bases.h"

#include <QString>

class QFrame;

namespace korva::integration {

namespace ui = platform::ui;
class TF_CEP;

struct TXMLCadastro {
    QString XML;
    QString SituacaoRetorno;
    QString MotivoRetorno;
    QString SituacaoCadastro;
    QString Nome;
    QString Fantasia;
    QString CNPJ;
    QString IE;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;
    QString RegimeApuracao;
    QString CNAE;
};

enum class TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };

// The text between the first "<tag>" and the first "</tag>"; empty when
// either is missing.
QString GetValueTag(const QString& sTag, const QString& sXML);
bool FindString(const QString& sSubString, const QString& sString);
// The named, decimal and hexadecimal character references of a text decoded.
QString DecodificaEntidades(const QString& texto);

class TF_SEFAZ : public framework::TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_SEFAZ(QWidget* owner = nullptr);

    TXMLCadastro XMLCadastro;

    // 0 one registration, active; 1 found, not active; -1 anything else.
    int ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF);
    // The dialog; its result code (0 active or postal code found, 1 not
    // active, 3 postal code unknown, 9 postal-code service failing, -1 no answer).
    int ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ);
    void Inicializa(double CodigoEmpresa);
    QString NomeDocumento() const;

    ui::ComboBox* cbUF;
    ui::Label* lblDocumento;
    ui::Edit* edtDocumento;
    ui::SpeedButton* btnProsseguir;
    ui::Label* lblProgresso;
    ui::Label* lblStatus;
    QFrame* pnlResultado;
    ui::Label* lblNome;
    ui::RadioButton* rbEnderecoSefaz;
    ui::RadioButton* rbEnderecoCep;
    ui::Label* lblCep;
    ui::SpeedButton* btnConfirmar;
    // Leaves without an answer (the look-up gives -1).
    ui::SpeedButton* btnCancelar;
    // The postal-code look-up of this form.
    TF_CEP* F_CEP;

    void btnProsseguirClick(QObject* sender);
    void btnConfirmarClick(QObject* sender);
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    void progresso(const QString& texto);
    void consultaCadastro(const QString& documento, const QString& uf, TXMLCadastro& r);
    void mostra();

    double codigoEmpresa_ = 0;
    TTipoDocumentoConsulta tipo_ = TTipoDocumentoConsulta::tdCNPJ;
    QString documento_;
    int resultado_ = -1;
    int alturaProjetada_ = 0;
};

} // namespace korva::integration
