// The PAPPL driver of the TALVERIN 770 and 750: capabilities from the PPD,
// vendor attributes for the device's document box, and the job callbacks.
#pragma once

#include <pappl/pappl.h>

namespace qv {

// The driver list papplMainloop shows and offers.
extern pappl_pr_driver_t drivers[2];

// Fills the driver data and extra capability attributes for `driver_name`;
// `data` is the PrinterApp. Returns false for an unknown driver.
bool DriverCallback(pappl_system_t* system, const char* driver_name, const char* device_uri,
                    const char* device_id, pappl_pr_driver_data_t* driver_data,
                    ipp_t** driver_attrs, void* data);

// The driver for a device ID of the family, or null.
const char* AutoAddCallback(const char* device_info, const char* device_uri, const char* device_id,
                            void* data);

// The vendor attributes and what they mean.
inline constexpr char kBoxNumber[] = "box-number";           // 0: no box
inline constexpr char kBoxFileName[] = "box-file-name";      // file name in the box
inline constexpr char kStoreAndPrint[] = "store-and-print";  // print as well as store

// The attribute that marks the driver's capability attributes, so that they
// replace PAPPL's attributes of the same name (see job-hooks.h).
inline constexpr char kReplaceMarker[] = "talverin-driver-capabilities";

}  // namespace qv
