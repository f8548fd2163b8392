/*
 * Passes the message to ApiException by move and adds no state.
 */
#include "core/services/products_api_exception.h"

namespace orvo {

ProductsApiException::ProductsApiException(QString message) : ApiException(std::move(message)) {}

}  // namespace orvo
