/*
 * Makes a P-256 key and a self-signed certificate in memory with OpenSSL, returns both as PEM
 * text, and loads such a pair into a TLS server context. A failed check throws std::runtime_error
 * naming the step.
 */
#include "tests/support/tls_test_cert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace beamhand::test {
namespace {

std::string bioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The pointer leads into the BIO's own buffer, so the text is copied before the caller frees the
  // BIO.
  return std::string(data, static_cast<size_t>(n));
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

}  // namespace

TestCertificate makeSelfSignedCertificate(const std::string& subjectAltName) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key, "key");
  X509* x = X509_new();
  // The field counts from zero: 2 means X.509 v3, the version that has extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Starting an hour in the past keeps small clock differences from making it "not yet valid".
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("loopback test"), -1, -1, 0);
  // Issuer and subject are the same name, as self-signing requires.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, subjectAltName.c_str()},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext, "extension");
    // The certificate takes a copy, so the extension is freed here.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signed last, because the signature covers all the fields set above.
  check(X509_sign(x, key, EVP_sha256()) > 0, "sign");

  TestCertificate out;
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, x);
  out.certPem = bioText(b);
  BIO_free(b);
  b = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
  out.keyPem = bioText(b);
  BIO_free(b);
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

SSL_CTX* makeServerContext(const TestCertificate& cert) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  check(ctx, "context");
  BIO* b = BIO_new_mem_buf(cert.certPem.data(), static_cast<int>(cert.certPem.size()));
  X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  b = BIO_new_mem_buf(cert.keyPem.data(), static_cast<int>(cert.keyPem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  check(x && key, "read back");
  check(SSL_CTX_use_certificate(ctx, x) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1, "use");
  // The context holds its own references, so these are dropped.
  X509_free(x);
  EVP_PKEY_free(key);
  return ctx;
}

}  // namespace beamhand::test
