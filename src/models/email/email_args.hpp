// The argument records of the remote e-mail commands that wrap one request.
#pragma once

#include "json/declare.hpp"
#include "models/email/email_send.hpp"

namespace qv::models {

// Remote send_entity_email.
struct EntityEmailArgs {
    SendEmailRequest request;  // required
};
QV_JSON_RECORD_DECLARE(EntityEmailArgs);

// Remote test_email_settings.
struct TestArgs {
    TestEmailRequest request;  // required
};
QV_JSON_RECORD_DECLARE(TestArgs);

}  // namespace qv::models
