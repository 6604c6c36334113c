/*
 * Fills a bank registry with one shared instance of each rule class named here, in a fixed
 * sequence, handing the caller's clock to the single class that is built with one.
 */
#include "korva/billing/regras.h"

namespace korva::billing {

// Adds to whatever `registro` already holds, without clearing it first. Each instance is created
// here and handed over as a shared_ptr, so this function keeps none of them.
void RegistrarBancos(TcbRegistroBancos& registro, TcbRelogio relogio) {
    // The order in which the bank classes are added at load.
    registro.Registrar(std::make_shared<TcbBanco707>());
    // The clock is moved, not copied, so `relogio` must not be used below this line; another class
    // needing it would have to take a copy before this one.
    registro.Registrar(std::make_shared<TcbBanco237>(std::move(relogio)));
    registro.Registrar(std::make_shared<TcbBanco001>());
    registro.Registrar(std::make_shared<TcbBanco004>());
    registro.Registrar(std::make_shared<TcbBanco275>());
    registro.Registrar(std::make_shared<TcbBanco356>());
    registro.Registrar(std::make_shared<TcbBanco033>());
    registro.Registrar(std::make_shared<TcbBanco341>());
    registro.Registrar(std::make_shared<TcbBanco453>());
    registro.Registrar(std::make_shared<TcbBanco422>());
    registro.Registrar(std::make_shared<TcbBanco399>());
    registro.Registrar(std::make_shared<TcbBanco479>());
    registro.Registrar(std::make_shared<TcbBanco409>());
    registro.Registrar(std::make_shared<TcbBanco347>());
    registro.Registrar(std::make_shared<TcbBanco653>());
    registro.Registrar(std::make_shared<TcbBanco745>());
    registro.Registrar(std::make_shared<TcbBanco748>());
    registro.Registrar(std::make_shared<TcbBanco756>());
    registro.Registrar(std::make_shared<TcbBanco104>());
    registro.Registrar(std::make_shared<TcbBanco246>());
    registro.Registrar(std::make_shared<TcbBanco212>());
    registro.Registrar(std::make_shared<TcbBanco643>());
    registro.Registrar(std::make_shared<TcbBanco224>());
    registro.Registrar(std::make_shared<TcbBanco021>());
    registro.Registrar(std::make_shared<TcbBanco604>());
    registro.Registrar(std::make_shared<TcbBanco329>());
    registro.Registrar(std::make_shared<TcbBanco457>());
}

}  // namespace korva::billing
