/*
 * Hands ApiException the message alone, without any field errors.
 */
#include "core/services/tax_codes_api_exception.h"

namespace orvo {

TaxCodesApiException::TaxCodesApiException(QString message) : ApiException(std::move(message)) {}

}  // namespace orvo
