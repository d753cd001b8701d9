#pragma once
// The program's own Basic functions, run inside the office. A loop over a document's page
// marks or contents entries done there is one call over the bridge; done from here, each
// step is a call of its own, about a millisecond each on a busy machine, thousands of them
// in a long bid. Only the bridge includes this header.

#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace praxel::office::uno {

// Puts the functions into the office's own Basic library, anew each time: the office's
// profile may hold those of an older program.
void InstallScripts(const css::uno::Reference<css::uno::XComponentContext>& office);

// Runs one of the functions, for a document the office holds; its answer.
css::uno::Any RunScript(const css::uno::Reference<css::script::provider::XScriptProviderSupplier>& document,
                        const char* function, const css::uno::Sequence<css::uno::Any>& arguments);

}  // namespace praxel::office::uno
