#pragma once

// The cattle-rancher role of a partner: the document of the counter-invoice,
// Funrural, the reserved slaughter lots, signature cards, socio-environmental
// documents with their result file, and tax-suspension processes. Its writes
// stay in the hub's transaction; attaching or deleting a card commits it.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "partners/registry/Papel.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_Pecuarista;
class TF_EntidadePecuaristaDocumentos;
extern TF_Entidade2_Pecuarista* F_Entidade2_Pecuarista;
extern TF_EntidadePecuaristaDocumentos* F_EntidadePecuaristaDocumentos;

class TF_Entidade2_Pecuarista : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Pecuarista(QWidget* owner = nullptr);
    ~TF_Entidade2_Pecuarista() override;

    db::Query& Q_Pecuarista;
    db::Query Q_Previdencia, Q_TiposDocumento, Q_Resultados;
    db::DataSource DS_Previdencia, DS_TiposDocumento, DS_Resultados;
    db::Query Q_CartaoAssinatura, Q_Documentos, Q_Processos;
    db::UpdateSQL Upd_CartaoAssinatura, updDocumentos, Upd_Processos;
    db::DataSource DS_CartaoAssinatura, DS_Documentos, DS_Processos;

    ui::PageControl* PageControl1;
    ui::TabSheet *tsDados, *tsCartao, *tsDocumentos, *tsProcessos;
    ui::GroupBox *gbLotes, *gbCnpj, *gbFunrural;
    ui::Label* lblDocumento;
    std::unique_ptr<framework::LinhasCampos> Lotes, Documento, Cnpj, Dados, Funrural;
    ui::DBMaskEdit *edtCpfCnpj, *edtCnpj;
    ui::DBCheckBox* cbDestacaFunrural;
    ui::DBRadioGroup* rgIncidencia;
    ui::DBCurrencyEdit* edtAliquota;
    ui::DBGrid *grdCartao, *grdDocumentos, *grdProcessos;
    ui::SpeedButton *btnIncluiCartao, *btnVisualizaCartao, *btnExcluiCartao;
    ui::SpeedButton *btnIncluiDocumento, *btnExcluiDocumento, *btnAlteraDocumento;
    ui::SpeedButton *btnIncluiProcesso, *btnExcluiProcesso;
    TF_EntidadePecuaristaDocumentos* Documentos = nullptr;
    // The copy last opened (a card, a stored document or a result file).
    QString UltimaCopia;

    bool GravaDados();
    void habilitaFunrural(bool status);
    void IncluiCartaoAssinatura();
    void AbreCartaoAssinatura();
    void ExcluiCartaoAssinatura();
    void IncluiDocumento();
    void AlteraDocumento();
    void ExcluiDocumento();
    // "Arquivo Retorno NicePlanet" of the current document.
    void AbreRetornoNicePlanet();
    void IncluiProcesso();
    void ExcluiProcesso();
    // The rancher row posted, applied and in editing again, so sub-records refer to it.
    void GravaPecuaristaAntes();
    void AbreCartoes();
    void AbreDocumentos();
    void AbreProcessos();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void B_GravaClick(QObject* sender) override;

    bool LotesReservados() const { return lotesReservados_; }

private:
    void criaDados();
    void criaCartoes();
    void criaDocumentos();
    void criaProcessos();
    void aposAbrir();
    void validaPecuarista();
    void validaDocumento();
    void validaProcesso();
    bool lotesReservados_ = false;
};

// Documents of the rancher: the current row of the rancher form's Q_Documentos.
class TF_EntidadePecuaristaDocumentos : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_EntidadePecuaristaDocumentos(TF_Entidade2_Pecuarista& pecuarista);
    ~TF_EntidadePecuaristaDocumentos() override;

    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::SpeedButton* btnArquivo;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    // Attaches the PDF to the document row.
    void btnArquivoClick();

private:
    TF_Entidade2_Pecuarista& p_;
};

// The result file of a document: downloaded over https only, within a time
// and a size, and kept only when it is a PDF answered with HTTP 200.
struct RetornoNicePlanet {
    static int TempoLimiteMs;
    static qint64 TamanhoMaximo;
    // The bytes of the PDF; "Falha ao baixar o arquivo de retorno." otherwise.
    static QByteArray Baixa(const QString& endereco);
};

void RegistraPecuarista();

} // namespace korva::partners
