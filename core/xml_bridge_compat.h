// The process-wide parser defaults of libxml2 that later releases deprecate
// (xmlSubstituteEntitiesDefault and the globals behind the default parser
// flags): every use goes through these few functions, so that a newer
// library needs a change here only, and the deprecation warnings are
// silenced in one place.
#ifndef ZORVEL_CORE_XML_BRIDGE_COMPAT_H
#define ZORVEL_CORE_XML_BRIDGE_COMPAT_H

#include <libxml/globals.h>
#include <libxml/parser.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// Whether parsers replace entity references by their text (1) by default.
inline void xml_set_entity_substitution_default(int substitute) { xmlSubstituteEntitiesDefault(substitute); }
inline int xml_entity_substitution_default() { return xmlSubstituteEntitiesDefaultValue; }

// The default bits of external DTD loading (XML_DETECT_IDS,
// XML_COMPLETE_ATTRS ...).
inline void xml_add_external_dtd_loading_bits(int bits) { xmlLoadExtDtdDefaultValue |= bits; }
inline int xml_external_dtd_loading_bits() { return xmlLoadExtDtdDefaultValue; }

// Whether parsers validate documents against their DTD by default; the
// stylesheet compiler switches it off around a compile.
inline int xml_validity_checking_default() { return xmlDoValidityCheckingDefaultValue; }
inline void xml_set_validity_checking_default(int validate) { xmlDoValidityCheckingDefaultValue = validate; }

#pragma GCC diagnostic pop

#endif
