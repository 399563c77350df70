// libzip is opened when a zip archive is first opened, not when the runtime
// package loads: a run that reads no zipped text does without it and the
// libraries it brings (libcrypto among them).
//
// Include this after <zip.h> in the sources that call libzip and in no
// header: every function named below is then called through a pointer looked
// up by name, once per place of call, in CV_ZIP_LIBRARY. A function that
// cannot be found raises EZipError.
#pragma once

#include "platform/win/Library.h"
#include "platform/zip/ZipArchive.h"

namespace cv::lazy_zip {

// The function `name` of libzip; EZipError when the library or the function
// cannot be found.
void* Routine(const char* name);

}  // namespace cv::lazy_zip

#define CV_ZIP_ROUTINE(f) CV_LAZY_ROUTINE(::cv::lazy_zip::Routine, f)

#define zip_close CV_ZIP_ROUTINE(zip_close)
#define zip_discard CV_ZIP_ROUTINE(zip_discard)
#define zip_error_clear CV_ZIP_ROUTINE(zip_error_clear)
#define zip_error_code_zip CV_ZIP_ROUTINE(zip_error_code_zip)
#define zip_error_fini CV_ZIP_ROUTINE(zip_error_fini)
#define zip_error_init CV_ZIP_ROUTINE(zip_error_init)
#define zip_error_set CV_ZIP_ROUTINE(zip_error_set)
#define zip_error_strerror CV_ZIP_ROUTINE(zip_error_strerror)
#define zip_fclose CV_ZIP_ROUTINE(zip_fclose)
#define zip_file_add CV_ZIP_ROUTINE(zip_file_add)
#define zip_file_extra_field_delete_by_id CV_ZIP_ROUTINE(zip_file_extra_field_delete_by_id)
#define zip_file_extra_field_get_by_id CV_ZIP_ROUTINE(zip_file_extra_field_get_by_id)
#define zip_file_extra_field_set CV_ZIP_ROUTINE(zip_file_extra_field_set)
#define zip_file_get_error CV_ZIP_ROUTINE(zip_file_get_error)
#define zip_file_get_external_attributes CV_ZIP_ROUTINE(zip_file_get_external_attributes)
#define zip_file_replace CV_ZIP_ROUTINE(zip_file_replace)
#define zip_file_set_dostime CV_ZIP_ROUTINE(zip_file_set_dostime)
#define zip_file_set_external_attributes CV_ZIP_ROUTINE(zip_file_set_external_attributes)
#define zip_fopen_index CV_ZIP_ROUTINE(zip_fopen_index)
#define zip_fread CV_ZIP_ROUTINE(zip_fread)
#define zip_get_archive_comment CV_ZIP_ROUTINE(zip_get_archive_comment)
#define zip_get_error CV_ZIP_ROUTINE(zip_get_error)
#define zip_get_name CV_ZIP_ROUTINE(zip_get_name)
#define zip_get_num_entries CV_ZIP_ROUTINE(zip_get_num_entries)
#define zip_open_from_source CV_ZIP_ROUTINE(zip_open_from_source)
#define zip_set_archive_comment CV_ZIP_ROUTINE(zip_set_archive_comment)
#define zip_set_file_compression CV_ZIP_ROUTINE(zip_set_file_compression)
#define zip_source_buffer CV_ZIP_ROUTINE(zip_source_buffer)
#define zip_source_file CV_ZIP_ROUTINE(zip_source_file)
#define zip_source_file_create CV_ZIP_ROUTINE(zip_source_file_create)
#define zip_source_free CV_ZIP_ROUTINE(zip_source_free)
#define zip_stat_index CV_ZIP_ROUTINE(zip_stat_index)
#define zip_stat_init CV_ZIP_ROUTINE(zip_stat_init)
