/*
 * Builds the failure for an answer no caller handles: the response's status, status text and body,
 * with its origin and vendor flag.
 */
#include "RequestResult.h"

#include "RestResponse.h"

TRequestFailure UnhandledAnswer(const TRESTResponse& AResponse, const QString& AOrigin, bool AVendorService)
{
    TRequestFailure failure;
    failure.origin = AOrigin;
    failure.statusCode = AResponse.statusCode();
    failure.statusText = AResponse.statusText();
    failure.content = AResponse.content();
    failure.vendorService = AVendorService;
    return failure;
}
